#pragma once

#include "logic/json_file.h"

#include <QList>
#include <QString>
#include <QStringList>

// One configured class duty.
struct ServiceEntry
{
    QString name;       // trimmed, never empty
    bool active = true; // handed out by the assignment run
    int amount = 2;     // pupils per run; the table offers 1 to 5

    bool operator==(const ServiceEntry &other) const = default;
};

// "Kehrdienst", "Austeildienst", "Tabletdienst", "Tafeldienst", "Botendienst".
const QStringList &default_service_names();
// The default names, each active with amount 2.
QList<ServiceEntry> default_services();

// More duties than this in one file cannot be a real duty list; such a file
// is treated as unreadable rather than building a table without end.
inline constexpr int MAX_SERVICES = 500;

// The duties of a parsed duty list in file order: the object form
// {"dienste": [...]} or the older bare array. Entries without a usable name
// are skipped; the result is empty when nothing is usable.
QList<ServiceEntry> services_from_json(const ordered_json &value);
// The object form, members name, active, amount.
ordered_json services_to_json(const QList<ServiceEntry> &services);

// The duty list from DATA_DIR/dienste_config.json, or the defaults when the
// file is missing, unreadable or holds no usable duty. A file that could not
// be used is moved aside first, and never written over unmoved.
QList<ServiceEntry> load_services_list();
// Writes the list in one step; on failure false with the system's
// description in *error and the old file untouched.
bool save_services_list(const QList<ServiceEntry> &services, QString *error = nullptr);

// The amount the table selects: 1 to 5 as it is, anything else 2.
int shown_amount(int amount);
