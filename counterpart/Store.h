#pragma once
// The counterpart's tables and the loading of seed data (shops, cashiers, members, cards,
// benefit vouchers, past orders, recharges, invoice records, payment-code scenarios).
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "counterpart/Database.h"

namespace tovan::counterpart {

void CreateSchema(Database &db);

class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the seed file into empty tables (rows already there are kept). Past orders give
// their time as "days_ago" and "time" ("hhmmss") relative to `now`, so the demo always has
// business of today and yesterday. Throws SeedError naming the file and the fault.
void LoadSeedFile(Database &db, const std::string &path, std::time_t now);
void LoadSeed(Database &db, const nlohmann::json &seed, std::time_t now);

}  // namespace tovan::counterpart
