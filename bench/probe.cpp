// bench_probe <step> <base folder> [argument]: runs one step of the program
// once and prints "step_ms <milliseconds>" (wall clock) and "step_cpu_ms"
// (CPU time of the process) for the step alone.
//
//   idle                nothing: what the probe itself costs in memory
//   classes             reads every class file of the base folder (load_saved_classes)
//   names <n>           formats every name of one class of n pupils
//   import <csv>        reads and sorts an import list (load_class_list)
//   preview <csv>       fills the preview list of "Listen verwalten" with an imported list
//   pdf <out>           the history PDF of 30 names (export_html_to_pdf)
//   pdf_floor <out>     the same page through a bare QTextDocument::print
//   rotation <queues>   writes a duty rotation of that many queues (five per
//                       class, every class with its pupils, round and last
//                       run) to the base folder's rotation file
#include "bench_data.h"
#include "logic/name_formatter.h"
#include "logic/pdf_layout.h"
#include "logic/settings_manager.h"
#include "tabs/dienste/duty_rotation.h"
#include "tabs/lists/list_import.h"
#include "tabs/lists/tab_lists.h"
#include "tabs/random/history_export.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace {
// Wall clock and this process's CPU time, started together.
class StepTimer
{
public:
    void start()
    {
        cpu_start_ = cpu_ms();
        wall_.start();
    }
    double wall_ms() const { return double(wall_.nsecsElapsed()) / 1e6; }
    double cpu_ms_elapsed() const { return cpu_ms() - cpu_start_; }

private:
    static double cpu_ms()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    QElapsedTimer wall_;
    double cpu_start_ = 0;
};

void print_step(const StepTimer &timer, qsizetype work)
{
    const double wall = timer.wall_ms();
    const double cpu = timer.cpu_ms_elapsed();
    // `work` keeps the compiler from dropping the step.
    std::printf("step_ms %.4f\nstep_cpu_ms %.4f\nwork %lld\n", wall, cpu, static_cast<long long>(work));
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_probe: %s\n", what);
    return 1;
}

QString history_page()
{
    QStringList entries;
    for (const Student &pupil : bench_class(0, 30))
        entries << format_student_name(pupil, std::nullopt, nullptr);
    return build_history_pdf_html(QStringLiteral("Klasse 0000"), entries);
}

// A school's rotation with `queues` queues: classes of three pupils, five
// duties each, in every state a queue can be in.
RotationState bench_rotation(int queues)
{
    static const QStringList DUTIES{QStringLiteral("Kehrdienst"), QStringLiteral("Austeildienst"),
                                    QStringLiteral("Tabletdienst"), QStringLiteral("Tafeldienst"),
                                    QStringLiteral("Botendienst")};
    RotationState state;
    state.classes.reserve(size_t(queues / DUTIES.size() + 1));
    for (int index = 0; index * DUTIES.size() < queues; ++index) {
        ClassQueues entry{bench_class_name(index), {}, bench_class(index, 3), {1, 0, 1}, {}};
        for (qsizetype d = 0; d < DUTIES.size() && index * DUTIES.size() + d < queues; ++d) {
            entry.duties.emplace_back(DUTIES[d], QList<int>{2, 0, 1}.mid(0, (index + d) % 4));
            entry.last_run.push_back({DUTIES[d], QList<int>{int((index + d) % 3)}});
        }
        state.classes.push_back(std::move(entry));
    }
    return state;
}

void bare_print(const QString &html, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail("Aufruf: bench_probe <Schritt> <Basisordner> [Argument]");
    const QByteArray step = argv[1];
    const QString argument = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QApplication app(argc, argv);
    set_base_dir(QString::fromLocal8Bit(argv[2]));
    load_settings();

    StepTimer timer;
    if (step == "idle") {
        timer.start();
        print_step(timer, 0);
        return 0;
    }
    if (step == "classes") {
        timer.start();
        const QList<ClassRecord> records = load_saved_classes();
        print_step(timer, records.size());
        return 0;
    }
    if (step == "names") {
        const int size = argument.toInt();
        const QString name = QStringLiteral("Schule");
        const ClassMap classes{{name, bench_class(0, size)}};
        timer.start();
        const QStringList names = format_student_names(classes[name], name, &classes);
        print_step(timer, names.size());
        return 0;
    }
    if (step == "import") {
        StudentList students;
        timer.start();
        if (!load_class_list(argument, students, nullptr))
            return fail("Import fehlgeschlagen");
        print_step(timer, students.size());
        return 0;
    }
    if (step == "preview") {
        TabLists lists;
        lists.class_name_input->setText(QStringLiteral("Schule"));
        if (!load_class_list(argument, lists.students, nullptr))
            return fail("Import fehlgeschlagen");
        timer.start();
        lists.update_student_list();
        print_step(timer, lists.list_widget->count());
        return 0;
    }
    if (step == "pdf" || step == "pdf_floor") {
        const QString html = history_page();
        // A running program has its fonts and the logo loaded already: one
        // untimed page first, then the step itself.
        bare_print(html, argument);
        timer.start();
        if (step == "pdf_floor") {
            bare_print(html, argument);
        } else if (!export_html_to_pdf(html, argument)) {
            return fail("PDF-Export fehlgeschlagen");
        }
        print_step(timer, html.size());
        return 0;
    }
    if (step == "rotation") {
        const RotationState state = bench_rotation(argument.toInt());
        QString error;
        timer.start();
        if (!save_rotation_state(state, &error))
            return fail(qPrintable(error));
        print_step(timer, qsizetype(state.classes.size()));
        return 0;
    }
    return fail("unbekannter Schritt");
}
