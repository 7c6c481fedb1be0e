// Class files: loading all classes, presets, saving presets and the class again.
#include "fuzz_support.h"
#include "logic/file_manager.h"
#include "logic/settings_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    clear_fuzz_data();
    const QString name = QStringLiteral("fuzz");
    write_fuzz_input(get_class_file_path(name), data, size);
    for (const ClassRecord &record : load_saved_classes()) {
        record.display_name();
        for (const Student &student : record.students()) {
            student.firstname();
            if (student != student)
                __builtin_trap();
        }
    }
    const PresetMap presets = load_presets_for_class(name);
    save_presets_for_class(name, presets);
    QString error;
    if (!save_class(name, {Student(QStringLiteral("Ida"), QStringLiteral("Berg"))}, &error))
        __builtin_trap(); // an unreadable file is moved aside, never in the way
    return 0;
}
