// Excel workbooks: the zip container, the workbook, shared strings, styles
// and sheets.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    check_import(read_xlsx_table(bytes, &error), error);
    return 0;
}
