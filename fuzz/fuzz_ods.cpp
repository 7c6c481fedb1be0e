// LibreOffice spreadsheets: the zip container, the manifest and content.xml.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    check_import(read_ods_table(bytes, &error), error);
    return 0;
}
