#include "tabs/dienste/duty_list_file.h"

#include "tabs/dienste/dienste_files.h"

#include <optional>

namespace {

// A duty name from a JSON value: text as it is, numbers as written; any
// other value names no duty.
std::optional<QString> name_text(const ordered_json &value)
{
    if (value.is_string())
        return to_qstring(value.get<std::string>());
    if (value.is_number())
        return to_qstring(value.dump());
    return std::nullopt;
}

// Missing counts as true; false, null, zero, empty texts, arrays and objects
// as false; everything else as true.
bool truth_value(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return false;
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        return value.get<double>() != 0.0;
    case ordered_json::value_t::string:
        return !value.get_ref<const std::string &>().empty();
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
        return !value.empty();
    default:
        return true;
    }
}

// Whole numbers as they are, fractions cut, texts holding a whole number
// (blanks around allowed); anything else, including true and false, gives 2.
// A number beyond the int range cannot be a sensible amount either.
int amount_value(const ordered_json &value)
{
    if (value.is_boolean())
        return 2;
    return json_as_int(value).value_or(2);
}

std::optional<ServiceEntry> entry_from_candidate(const ordered_json &candidate)
{
    ServiceEntry entry;
    if (candidate.is_object()) {
        const auto name = candidate.find("name");
        const std::optional<QString> text =
            name == candidate.end() ? std::optional<QString>(QString()) : name_text(*name);
        if (!text)
            return std::nullopt;
        entry.name = text->trimmed();
        const auto active = candidate.find("active");
        entry.active = active == candidate.end() || truth_value(*active);
        const auto amount = candidate.find("amount");
        entry.amount = amount == candidate.end() ? 2 : amount_value(*amount);
    } else {
        const std::optional<QString> text = name_text(candidate);
        if (!text)
            return std::nullopt;
        entry.name = text->trimmed();
    }
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace

const QStringList &default_service_names()
{
    static const QStringList names{QStringLiteral("Kehrdienst"), QStringLiteral("Austeildienst"),
                                   QStringLiteral("Tabletdienst"), QStringLiteral("Tafeldienst"),
                                   QStringLiteral("Botendienst")};
    return names;
}

QList<ServiceEntry> default_services()
{
    QList<ServiceEntry> services;
    for (const QString &name : default_service_names())
        services.append({name, true, 2});
    return services;
}

QList<ServiceEntry> services_from_json(const ordered_json &value)
{
    const ordered_json *candidates = nullptr;
    if (value.is_array()) {
        candidates = &value;
    } else if (value.is_object()) {
        const auto list = value.find("dienste");
        if (list != value.end() && list->is_array())
            candidates = &*list;
    }
    QList<ServiceEntry> services;
    if (!candidates)
        return services;
    for (const ordered_json &candidate : *candidates) {
        if (std::optional<ServiceEntry> entry = entry_from_candidate(candidate))
            services.append(*entry);
    }
    return services;
}

ordered_json services_to_json(const QList<ServiceEntry> &services)
{
    ordered_json list = ordered_json::array();
    for (const ServiceEntry &entry : services) {
        ordered_json item = ordered_json::object();
        item["name"] = to_std(entry.name);
        item["active"] = entry.active;
        item["amount"] = entry.amount;
        list.push_back(std::move(item));
    }
    ordered_json root = ordered_json::object();
    root["dienste"] = std::move(list);
    return root;
}

QList<ServiceEntry> load_services_list()
{
    const QString path = services_config_file();
    const std::optional<ordered_json> value = read_duty_file(path);
    if (!value)
        return default_services();
    const QList<ServiceEntry> services = services_from_json(*value);
    // Valid JSON that gives no duty, or more than any list holds: the
    // defaults take its place, so it is kept aside before they are saved.
    if (services.isEmpty() || services.size() > MAX_SERVICES) {
        set_aside_unusable(path);
        return default_services();
    }
    return services;
}

bool save_services_list(const QList<ServiceEntry> &services, QString *error)
{
    return write_duty_file(services_config_file(), services_to_json(services), STORED_JSON_LIMITS, error);
}

int shown_amount(int amount)
{
    return amount >= 1 && amount <= 5 ? amount : 2;
}
