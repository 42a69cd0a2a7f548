/*
 * Turns the text of an INI file into checked settings. The text is first split into a map of
 * sections, which a reader then queries by section and key. Keys and link tables are checked on
 * the way, while hosts, passwords and the other plain values are taken as they stand, empty when
 * absent. The first failed check throws, so a caller gets complete settings or a DeployError.
 */
#include "request/DeploySettings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "request/JsonLimits.h"

namespace tovan {

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

std::string Trim(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Works line by line, so a link table's JSON has to stand on one line. A repeated key keeps its
// last value, a repeated section adds to the earlier one, and pairs before the first header go to
// the section with the empty name.
Sections ParseIni(const std::string &text) {
    Sections sections;
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        // Only a whole line can be a comment: a ";" or "#" after a value stays part of that value.
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives key "a"
        // and value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        sections[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return sections;
}

// Keeps references, so the section map and the name must outlive it, as both do in
// ParseDeploySettings.
class Reader {
public:
    Reader(const Sections &sections, const std::string &name) : sections_(sections), name_(name) {}

    std::string Value(const std::string &section, const std::string &key) const {
        const auto s = sections_.find(section);
        if (s == sections_.end()) return {};
        const auto k = s->second.find(key);
        return k == s->second.end() ? std::string() : k->second;
    }

    std::string Key(const std::string &key, size_t length) const {
        const std::string value = Value("keys", key);
        // An absent key arrives as empty text and fails here too. The length counts bytes, and the
        // message names the key without its value.
        if (value.size() != length) {
            Fail("[keys] " + key + " must be " + std::to_string(length) + " characters");
        }
        for (unsigned char c : value) {
            if (c < 0x21 || c > 0x7E) Fail("[keys] " + key + " must be printable ASCII");
        }
        return value;
    }

    ReplacementList Pairs(const std::string &key) const {
        const std::string value = Value("links", key);
        ReplacementList list;
        try {
            // An absent table is empty text and fails as invalid JSON; a table without pairs has
            // to be written as []. Fail throws a DeployError, which the catch below does not take,
            // so the more exact messages get through.
            if (!JsonNestingWithin(value)) Fail("[links] " + key + " is not valid JSON");
            const nlohmann::json array = nlohmann::json::parse(value);
            if (!array.is_array()) Fail("[links] " + key + " must be a JSON array of pairs");
            for (const auto &pair : array) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string() ||
                    pair[0].get<std::string>().empty()) {
                    Fail("[links] " + key + " must hold [\"find\",\"replace\"] pairs");
                }
                list.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
        } catch (const nlohmann::json::exception &) {
            Fail("[links] " + key + " is not valid JSON");
        }
        return list;
    }

    [[noreturn]] void Fail(const std::string &what) const { throw DeployError(name_ + ": " + what); }

private:
    const Sections &sections_;
    const std::string &name_;
};

}  // namespace

std::string DeploySettings::DefaultServiceBase() const {
    std::string base = service.host;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/Zfmod/";
}

DeploySettings ParseDeploySettings(const std::string &text, const std::string &nameForErrors) {
    const Sections sections = ParseIni(text);
    const Reader r(sections, nameForErrors);
    DeploySettings s;
    s.service.host = r.Value("service", "host");
    s.service.membercardHost = r.Value("service", "membercard_host");
    s.service.invoiceHost = r.Value("service", "invoice_host");
    s.service.timeHost = r.Value("service", "time_host");
    s.service.taxCloudUrl = r.Value("service", "tax_cloud_url");
    s.service.phone = r.Value("service", "phone");
    s.service.updateVersionUrl = r.Value("service", "update_version_url");
    s.service.updatePackageUrl = r.Value("service", "update_package_url");
    s.service.caFile = r.Value("service", "ca_file");
    s.keys.requestKey = r.Key("request_key", 16);
    s.keys.tokenKey = r.Key("token_key", 15);
    s.keys.exchangeKey = r.Key("exchange_key", 17);
    s.links.odd = r.Pairs("odd");
    s.links.even = r.Pairs("even");
    s.links.zero = r.Pairs("zero");
    s.links.normalize = r.Pairs("normalize");
    s.passwords.maintenance = r.Value("passwords", "maintenance");
    s.passwords.redReversal = r.Value("passwords", "red_reversal");
    s.passwords.backOffice = r.Value("passwords", "back_office");
    s.update.publicKey = r.Value("update", "public_key");
    return s;
}

// An empty file can be opened, so it fails later, at the length check of request_key. The path
// becomes the prefix of each error text.
DeploySettings LoadDeploySettings(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DeployError(path + ": cannot be read");
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseDeploySettings(text.str(), path);
}

}  // namespace tovan
