// The duty list file: loading, and saving what was loaded back.
#include "fuzz_support.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    clear_fuzz_data();
    write_fuzz_input(services_config_file(), data, size);
    const QList<ServiceEntry> services = load_services_list();
    if (services.isEmpty() || services.size() > MAX_SERVICES)
        __builtin_trap(); // the table always gets duties, never one without end
    for (const ServiceEntry &entry : services) {
        if (entry.name.trimmed().isEmpty() || entry.name != entry.name.trimmed())
            __builtin_trap();
        shown_amount(entry.amount);
    }
    // An unreadable list was moved aside, so saving is never in its way, and
    // what is saved reads back the same.
    QString error;
    if (!save_services_list(services, &error) || load_services_list() != services)
        __builtin_trap();
    return 0;
}
