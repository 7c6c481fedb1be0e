// The settings file: loading, the typed readers, one change written through.
#include "fuzz_support.h"
#include "logic/settings_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    clear_fuzz_data();
    write_fuzz_input(settings_file(), data, size);
    set_base_dir(fuzz_base_dir()); // drops the cache: the next read is from disk
    setting_text("name_display_mode");
    setting_text("teacher_name");
    json_as_int(get_setting("last_tab_index"));
    const ordered_json geometry = get_setting("window_geometry");
    if (geometry.is_object()) {
        for (const char *key : {"x", "y", "w", "h"}) {
            const auto it = geometry.find(key);
            if (it != geometry.end())
                json_as_int(*it);
        }
    }
    set_setting("last_tab_index", 2);
    // Whatever was read, the store's own file reads back as an object.
    const auto written = read_json_file(settings_file());
    if (!written || !written->is_object())
        __builtin_trap();
    return 0;
}
