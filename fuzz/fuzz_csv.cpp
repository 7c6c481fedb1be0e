// The CSV import of the class list manager.
#include "fuzz_support.h"
#include "logic/file_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = write_fuzz_input(fuzz_base_dir() + QStringLiteral("/liste.csv"), data, size);
    StudentList students;
    QString error;
    if (load_csv(path, students, &error)) {
        for (const Student &student : students) {
            // A list with NUL bytes is refused, so no name may hold one.
            if (student.firstname().contains(QChar(0)) || student.lastname().contains(QChar(0)))
                __builtin_trap();
        }
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
