// The bounded JSON reader every stored or chosen file goes through.
#include "fuzz_support.h"
#include "logic/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto parsed = parse_json_bounded(bytes, STORED_JSON_LIMITS.max_depth, &error);
    if (!parsed) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    // What the program writes, it reads back unchanged.
    const auto again = parse_json_bounded(dump_json(*parsed, 2), STORED_JSON_LIMITS.max_depth);
    if (!again || *again != *parsed)
        __builtin_trap();
    return 0;
}
