// The update information file fetched at start.
#include "fuzz_support.h"
#include "logic/update_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<UpdateInfo> info = parse_update_body(body);
    if (!info)
        return 0;
    is_newer_version(info->version, QStringLiteral("1.7.0"));
    const QUrl url = download_page_url(info->download_url);
    if (!url.isEmpty() && url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        __builtin_trap(); // only web addresses reach the browser
    return 0;
}
