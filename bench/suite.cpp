// bench_suite <bin folder> <work folder> <assets folder> <runs>
//
// Prepares the data, runs every probe and its floor as paired runs,
// interleaved round by round so that both see the same load of a shared
// machine, and prints one Markdown table of medians and of the median of the
// per-round ratios. Wall time and peak memory come from the kernel (wait4);
// step times are what the probes print.
#include "bench_data.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSysInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Limits one wait for output, not the whole run: poll starts counting again after each chunk, so a
// probe that keeps printing may take longer in total.
constexpr int PROBE_TIMEOUT_MS = 120000;

// What one run of one probe yielded. The step fields stay NAN when the probe prints no such line,
// which keeps "not measured" apart from a measured 0.
struct Sample
{
    double wall_ms = 0;
    double cpu_ms = 0; // user and system time of the whole process
    double rss_mb = 0;
    double step_ms = NAN;
    double step_cpu_ms = NAN;
};

// A command line and its results. argv[0] has to be a path, since execv does not search PATH.
// samples grows by one entry per round, so equal indexes in two probes mean the same round.
struct Probe
{
    QStringList argv;
    std::vector<Sample> samples;
};

// RssAboveIdle is the peak memory minus that of the "idle" probe in the same round, which leaves
// roughly what the work itself added.
enum class Metric { Wall, Rss, Step, RssAboveIdle };
// Decides which figure is judged: RatioAtMost and Linear look at the median ratio, StepAtMost at
// the median of the measured probe alone, and None is met by default.
enum class Goal { RatioAtMost, StepAtMost, Linear, None };

// One line of the result table. probe and reference are keys of the probes map and must also stand
// in groups, because the evaluation indexes both sample lists by round. The rows are filled by
// position, so the field order matters.
struct Row
{
    QString what;
    QString against;
    QString probe;
    QString reference;
    Metric metric;
    Goal goal;
    double limit; // ratio, milliseconds, or the growth factor of a linear cost
};

// Ends the suite with status 1, which keeps a failed run distinct from status 3 for goals that
// were missed.
[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "bench_suite: %s\n", qPrintable(message));
    std::exit(1);
}

// Runs one probe to its end and measures it from outside. Standard output comes back through a
// pipe and is searched for step times, standard error goes to the log. A probe that fails ends the
// suite, so a returned sample stems from a run with exit code 0.
Sample run_once(const QStringList &argv, const QByteArray &log_path)
{
    std::vector<std::string> args;
    for (const QString &arg : argv)
        args.push_back(arg.toStdString());
    // Pointers are taken only after args is complete: a later push_back could move the strings and
    // leave the pointers dangling.
    std::vector<char *> c_args;
    for (std::string &arg : args)
        c_args.push_back(arg.data());
    c_args.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        die(QStringLiteral("pipe"));
    // The clock starts before fork, so wall time includes creating the process and loading the
    // program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        die(QStringLiteral("fork"));
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Appending lets all runs share one log. If it cannot be opened, the probe keeps the
        // suite's own standard error.
        const int err = open(log_path.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        execv(c_args[0], c_args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the parent sees 127 as a failed run.
        _exit(127);
    }
    // The parent must give up its copy of the write end, otherwise read would never report end of
    // file after the probe has exited.
    close(out[1]);
    QByteArray printed;
    char buffer[4096];
    for (;;) {
        // A probe that hangs must not hold the whole suite.
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, PROBE_TIMEOUT_MS) <= 0) {
            // The killed child is also reaped before the suite ends.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            die(QStringLiteral("%1 antwortete nicht binnen %2 s").arg(argv.join(u' ')).arg(PROBE_TIMEOUT_MS / 1000));
        }
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        printed.append(buffer, got);
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, whereas getrusage with RUSAGE_CHILDREN would give
    // the largest peak among all children so far.
    if (wait4(pid, &status, 0, &usage) != pid)
        die(QStringLiteral("wait4"));
    const auto end = std::chrono::steady_clock::now();
    // The message shows the raw wait status, not the exit code: a probe that returns 2 appears as
    // 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(QStringLiteral("%1 endete mit Status %2 (siehe %3)")
                .arg(argv.join(u' '))
                .arg(status)
                .arg(QString::fromLocal8Bit(log_path)));

    Sample sample;
    sample.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
    sample.rss_mb = double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
    // Converts to milliseconds: 1 s and 250000 µs give 1250.
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    sample.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
    // The offsets 8 and 12 are the lengths of the prefixes including their space. If a probe
    // prints a step time more than once, the last line counts.
    for (const QByteArray &line : printed.split('\n')) {
        if (line.startsWith("step_ms "))
            sample.step_ms = line.mid(8).toDouble();
        else if (line.startsWith("step_cpu_ms "))
            sample.step_cpu_ms = line.mid(12).toDouble();
    }
    return sample;
}

// Takes a copy, so sorting leaves the caller's values in round order. Without values the result is
// NAN.
double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values: 1, 2, 3, 10 gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The CPU time belonging to a time metric; nothing for memory.
double cpu_of(const Sample &sample, Metric metric)
{
    if (metric == Metric::Wall)
        return sample.cpu_ms;
    if (metric == Metric::Step)
        return sample.step_cpu_ms;
    return NAN;
}

// idle matters only for RssAboveIdle; with a null pointer nothing is subtracted.
double value_of(const Sample &sample, Metric metric, const Sample *idle)
{
    switch (metric) {
    case Metric::Wall:
        return sample.wall_ms;
    case Metric::Rss:
        return sample.rss_mb;
    case Metric::Step:
        return sample.step_ms;
    case Metric::RssAboveIdle:
        return sample.rss_mb - (idle ? idle->rss_mb : 0);
    }
    return NAN;
}

// QString::number ignores the locale, so the German decimal comma is put in afterwards: 1.5 with
// one decimal becomes "1,5".
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

// Times under 10 ms keep two decimals so that short steps stay distinguishable: 9.5 gives "9,50
// ms", 123.4 gives "123 ms".
QString with_unit(double value, Metric metric)
{
    if (metric == Metric::Rss || metric == Metric::RssAboveIdle)
        return number(value, 1) + QStringLiteral(" MB");
    return number(value, value < 10 ? 2 : 0) + QStringLiteral(" ms");
}

// Keeps the first three fields, the averages over 1, 5 and 15 minutes: "0.52 0.58 0.59 1/467
// 12345" becomes "0,52 0,58 0,59".
QString load_average()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine()).section(u' ', 0, 2).replace(u'.', u',');
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5)
        die(QStringLiteral("Aufruf: bench_suite <Programmordner> <Arbeitsordner> <assets-Ordner> <Durchläufe>"));
    const QString bin = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QDir work(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    const QString assets = QString::fromLocal8Bit(argv[3]);
    // Text that is no number gives 0 and is raised to 1. At least one round is required, because
    // the evaluation reads the first sample of each row.
    const int runs = std::max(1, atoi(argv[4]));

    // Deletes everything already in the work folder, so the argument must not name a folder whose
    // contents are still needed.
    QDir(work.path()).removeRecursively();
    if (!work.mkpath(QStringLiteral("out")))
        die(QStringLiteral("Arbeitsordner %1 kann nicht angelegt werden").arg(work.path()));
    const QByteArray log = work.filePath(QStringLiteral("probes.log")).toLocal8Bit();

    std::fprintf(stderr, "Bereite Daten vor …\n");
    QString error;
    const QString base40 = work.filePath(QStringLiteral("schule40"));
    const QString base1000 = work.filePath(QStringLiteral("schule1000"));
    const QString empty = work.filePath(QStringLiteral("leer"));
    // The chain stops at the first base that fails, so error belongs to that one.
    if (!write_bench_base(base40, assets, 40, 30, &error) || !write_bench_base(base1000, assets, 1000, 30, &error) ||
        !write_bench_base(empty, assets, 0, 0, &error))
        die(error);
    QFile::remove(empty + QStringLiteral("/data/settings.json")); // the first start's defaults
    const QString csv50 = work.filePath(QStringLiteral("schule50000.csv"));
    const QString csv100 = work.filePath(QStringLiteral("schule100000.csv"));
    for (const auto &[path, lines] : {std::pair{csv50, 50000}, std::pair{csv100, 100000}}) {
        // The file is closed at the end of each turn, which writes out buffered data before a
        // probe reads it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bench_csv(lines)) < 0)
            die(QStringLiteral("%1 kann nicht geschrieben werden").arg(path));
    }

    const QString probe = bin + QStringLiteral("/bench_probe");
    // The keys tie three places together: groups decides what runs, and rows decides what is
    // compared.
    QMap<QString, Probe> probes;
    probes["floor"] = {{bin + QStringLiteral("/bench_floor_window")}, {}};
    probes["start40"] = {{bin + QStringLiteral("/bench_startup"), base40}, {}};
    probes["start1000"] = {{bin + QStringLiteral("/bench_startup"), base1000}, {}};
    probes["classes40"] = {{probe, QStringLiteral("classes"), base40}, {}};
    probes["classes1000"] = {{probe, QStringLiteral("classes"), base1000}, {}};
    probes["names1000"] = {{probe, QStringLiteral("names"), empty, QStringLiteral("1000")}, {}};
    probes["names3000"] = {{probe, QStringLiteral("names"), empty, QStringLiteral("3000")}, {}};
    probes["idle"] = {{probe, QStringLiteral("idle"), empty}, {}};
    probes["import50"] = {{probe, QStringLiteral("import"), empty, csv50}, {}};
    probes["import100"] = {{probe, QStringLiteral("import"), empty, csv100}, {}};
    probes["preview50"] = {{probe, QStringLiteral("preview"), empty, csv50}, {}};
    probes["preview100"] = {{probe, QStringLiteral("preview"), empty, csv100}, {}};
    probes["pdf_floor"] = {{probe, QStringLiteral("pdf_floor"), base40, work.filePath(QStringLiteral("out/boden.pdf"))},
                           {}};
    probes["pdf"] = {{probe, QStringLiteral("pdf"), base40, work.filePath(QStringLiteral("out/verlauf.pdf"))}, {}};
    probes["rotation15k"] = {{probe, QStringLiteral("rotation"), empty, QStringLiteral("15000")}, {}};
    probes["rotation60k"] = {{probe, QStringLiteral("rotation"), empty, QStringLiteral("60000")}, {}};

    // Members of a group run next to each other in every round, in an order
    // that turns by one each round.
    const QList<QStringList> groups = {{"floor", "start40", "start1000"}, {"classes40", "classes1000"},
                                       {"names1000", "names3000"},        {"idle", "import50", "import100"},
                                       {"preview50", "preview100"},       {"pdf_floor", "pdf"},
                                       {"rotation15k", "rotation60k"}};
    const QString load_before = load_average();
    for (int round = 0; round < runs; ++round) {
        std::fprintf(stderr, "\rDurchlauf %d von %d", round + 1, runs);
        for (const QStringList &group : groups) {
            for (qsizetype i = 0; i < group.size(); ++i) {
                // With three members, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0, so no member
                // always profits from what its predecessor left in the caches.
                Probe &p = probes[group[(i + round) % group.size()]];
                p.samples.push_back(run_once(p.argv, log));
            }
        }
    }
    std::fprintf(stderr, "\n");

    // For Linear rows the limit is the ratio of the input sizes, such as 1000 / 40 = 25 for the
    // class files.
    const QList<Row> rows = {
        {"Start bis zum sichtbaren Hauptfenster, 40 Klassen × 30 – Zeit", "leeres Qt-Fenster mit vier leeren Reitern",
         "start40", "floor", Metric::Wall, Goal::RatioAtMost, 1.5},
        {"Start bis zum sichtbaren Hauptfenster, 40 Klassen × 30 – Spitzenspeicher",
         "leeres Qt-Fenster mit vier leeren Reitern", "start40", "floor", Metric::Rss, Goal::RatioAtMost, 1.2},
        {"Start, 1.000 Klassen × 30 – Zeit", "derselbe Start mit 40 Klassen", "start1000", "start40", Metric::Wall,
         Goal::RatioAtMost, 2.0},
        {"Start, 1.000 Klassen × 30 – Spitzenspeicher", "derselbe Start mit 40 Klassen", "start1000", "start40",
         Metric::Rss, Goal::RatioAtMost, 2.0},
        {"davon: alle Klassendateien lesen, 1.000 Klassen × 30 (Schritt)", "40 Klassen (linear: 25×)", "classes1000",
         "classes40", Metric::Step, Goal::Linear, 25},
        {"Alle Namen von 3.000 Kindern formatieren (Schritt)", "1.000 Kinder (linear: 3×)", "names3000", "names1000",
         Metric::Step, Goal::StepAtMost, 10},
        {"CSV-Import, 100.000 Kinder (Schritt)", "50.000 Kinder (linear: 2×)", "import100", "import50", Metric::Step,
         Goal::StepAtMost, 400},
        {"CSV-Import, 100.000 Kinder – Speicher über dem leeren Probeprogramm", "50.000 Kinder (linear: 2×)",
         "import100", "import50", Metric::RssAboveIdle, Goal::Linear, 2},
        {"Vorschau „Listen verwalten“ füllen, 100.000 Kinder (Schritt)", "50.000 Kinder (linear: 2×)", "preview100",
         "preview50", Metric::Step, Goal::Linear, 2},
        {"Verlauf-PDF, 30 Namen, nur der PDF-Schritt", "QTextDocument::print derselben Seite", "pdf", "pdf_floor",
         Metric::Step, Goal::RatioAtMost, 1.5},
        {"Reihenfolge der Dienste schreiben, 60.000 Warteschlangen (Schritt)", "15.000 Warteschlangen (linear: 4×)",
         "rotation60k", "rotation15k", Metric::Step, Goal::StepAtMost, 200},
    };

    const std::vector<Sample> &idle = probes["idle"].samples;
    std::printf("Gemessen am %s auf %s, %d Kerne, Last %s vorher und %s nachher, %d Durchläufe je Messung.\n"
                "Mediane; Verhältnis = Median der Verhältnisse je Durchlauf; in Klammern die CPU-Zeit.\n\n",
                qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                qPrintable(QSysInfo::prettyProductName()), int(sysconf(_SC_NPROCESSORS_ONLN)), qPrintable(load_before),
                qPrintable(load_average()), runs);
    std::printf("| Messung | Bezug | Messwert | Bezugswert | Verhältnis | Ziel | erreicht |\n");
    std::printf("|---|---|---:|---:|---:|---|---|\n");
    bool all_met = true;
    for (const Row &row : rows) {
        const std::vector<Sample> &a = probes[row.probe].samples;
        const std::vector<Sample> &b = probes[row.reference].samples;
        std::vector<double> va, vb, ratios, cpu_a, cpu_b, cpu_ratios;
        for (size_t i = 0; i < a.size(); ++i) {
            // Index i is the same round for the probe, its reference and the idle run, so a ratio
            // compares runs made under similar load.
            const double x = value_of(a[i], row.metric, &idle[i]);
            const double y = value_of(b[i], row.metric, &idle[i]);
            va.push_back(x);
            vb.push_back(y);
            ratios.push_back(x / y);
            cpu_a.push_back(cpu_of(a[i], row.metric));
            cpu_b.push_back(cpu_of(b[i], row.metric));
            cpu_ratios.push_back(cpu_a.back() / cpu_b.back());
        }
        // The ratio is the median of the per-round ratios, not ma / mb: 10, 30, 20 against 10, 10,
        // 20 gives ratios 1, 3, 1 and so 1, while the medians would give 2.
        const double ma = median(va), mb = median(vb), ratio = median(ratios);
        // Memory rows have no CPU time, nor do steps whose probe prints none; the brackets are
        // then left out of the whole row.
        const bool has_cpu = !std::isnan(cpu_a.front());
        const auto with_cpu = [has_cpu](const QString &text, const QString &cpu) {
            return has_cpu ? QStringLiteral("%1 (%2)").arg(text, cpu) : text;
        };
        QString goal;
        bool met = true;
        switch (row.goal) {
        case Goal::RatioAtMost:
            goal = QStringLiteral("≤ %1×").arg(number(row.limit, 1));
            met = ratio <= row.limit;
            break;
        case Goal::StepAtMost:
            goal = QStringLiteral("≤ %1 ms").arg(number(row.limit, 0));
            // Only the absolute time counts here; the ratio is printed for information.
            met = ma <= row.limit;
            break;
        case Goal::Linear:
            // A quarter above the linear factor still counts: small inputs carry fixed costs.
            goal = QStringLiteral("linear (≤ %1×)").arg(number(row.limit * 1.25, 1));
            // A factor of 2 thus passes up to 2.5. If no run delivered a step time, the ratio is
            // NAN, the comparison is false and the goal counts as missed.
            met = ratio <= row.limit * 1.25;
            break;
        case Goal::None:
            goal = QStringLiteral("–");
            break;
        }
        all_met = all_met && met;
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(row.what), qPrintable(row.against),
                    qPrintable(with_cpu(with_unit(ma, row.metric), with_unit(median(cpu_a), row.metric))),
                    qPrintable(with_cpu(with_unit(mb, row.metric), with_unit(median(cpu_b), row.metric))),
                    qPrintable(with_cpu(number(ratio, 2) + u'×', number(median(cpu_ratios), 2) + u'×')),
                    qPrintable(goal), met ? "ja" : "nein");
    }
    // A script can tell the outcomes apart: 0 when every goal is met, 3 when at least one is
    // missed.
    return all_met ? 0 : 3;
}
