// CSV and text class lists: encodings, separators, quoted fields, headings.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    check_import(read_text_table(bytes, &error), error);
    return 0;
}
