/*
 * Creates the tables and fills them from a JSON seed. CreateSchema has to run first, because the
 * inserts expect the tables to exist. LoadSeedFile reads and parses the file, hands the document
 * to LoadSeed and puts the path in front of the errors it catches from there. LoadSeed walks the
 * lists one table at a time, while small helpers turn JSON members into column values and supply
 * defaults for absent ones. Inserts skip rows whose key is already stored, so loading the same
 * seed again keeps the existing data.
 */
#include "counterpart/Store.h"

#include <fstream>
#include <sstream>

#include "counterpart/ServiceContext.h"

namespace tovan::counterpart {

// IF NOT EXISTS leaves an existing table exactly as it is, so a column added here does not reach a
// database file created earlier. Several inserts in LoadSeed name no columns (shops, cashiers,
// members, cards, refunds, scenarios, versions); they depend on the column order and count given
// here, so change both together.
void CreateSchema(Database &db) {
    db.Exec(R"SQL(
CREATE TABLE IF NOT EXISTS shops (
  companyid TEXT NOT NULL, shopid TEXT NOT NULL, shopname TEXT NOT NULL,
  mchid_wx TEXT DEFAULT '', appid_wx TEXT DEFAULT '', appid_zfb TEXT DEFAULT '', mainid_zfb TEXT DEFAULT '',
  appsecret_zfb TEXT DEFAULT '', alipayStoreId TEXT DEFAULT '', goodstag TEXT DEFAULT '',
  printmod TEXT DEFAULT '1', key_wx TEXT DEFAULT '0', key_zfb TEXT DEFAULT '0', FKFSSTR TEXT DEFAULT '',
  rate TEXT DEFAULT '6', goods_info TEXT DEFAULT '', fp_info TEXT DEFAULT '', shoplist TEXT DEFAULT '',
  PRIMARY KEY (companyid, shopid));
CREATE TABLE IF NOT EXISTS cashiers (
  user_id TEXT PRIMARY KEY, password TEXT NOT NULL, level TEXT NOT NULL DEFAULT '0',
  companyid TEXT NOT NULL, shopid TEXT NOT NULL, user_name TEXT DEFAULT '', contact_tel TEXT DEFAULT '',
  key_zfb TEXT);
CREATE TABLE IF NOT EXISTS orders (
  bill TEXT PRIMARY KEY, way TEXT NOT NULL, companyid TEXT NOT NULL, shopid TEXT NOT NULL,
  merchant TEXT DEFAULT '', auth_code TEXT DEFAULT '', total_fen INTEGER NOT NULL, cash_fen INTEGER NOT NULL,
  state TEXT NOT NULL, transaction_id TEXT UNIQUE, time_end TEXT DEFAULT '', created TEXT NOT NULL,
  body TEXT DEFAULT '', operator TEXT DEFAULT '', fkid TEXT DEFAULT '', polls INTEGER DEFAULT 0,
  scenario TEXT DEFAULT '', goods_tag TEXT DEFAULT '', goods TEXT DEFAULT '', remark TEXT DEFAULT '',
  device_info TEXT DEFAULT '', member_openid TEXT DEFAULT '', card_code TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS refunds (
  refund_id TEXT PRIMARY KEY, bill TEXT NOT NULL REFERENCES orders(bill), amount_fen INTEGER NOT NULL,
  time_end TEXT NOT NULL, operator TEXT DEFAULT '', reason TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS handovers (
  jbid INTEGER PRIMARY KEY AUTOINCREMENT, companyid TEXT NOT NULL, shopid TEXT NOT NULL, username TEXT DEFAULT '',
  operator TEXT DEFAULT '', bill_time1 TEXT NOT NULL, bill_time2 TEXT NOT NULL, datemain TEXT NOT NULL,
  figures TEXT NOT NULL, saved INTEGER DEFAULT 0, beizhu TEXT DEFAULT '', zje TEXT DEFAULT '', zbs TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS members (
  openid TEXT PRIMARY KEY, companyid TEXT NOT NULL, cardcode TEXT UNIQUE, phone TEXT UNIQUE, name TEXT DEFAULT '',
  level_name TEXT DEFAULT '', discount TEXT DEFAULT '10', balance_fen INTEGER DEFAULT 0, bonus INTEGER DEFAULT 0,
  fpstatus TEXT DEFAULT '0');
CREATE TABLE IF NOT EXISTS cards (
  code TEXT PRIMARY KEY, kind TEXT NOT NULL, companyid TEXT NOT NULL, names TEXT DEFAULT '', cardcode TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS member_orders (
  out_trade_no TEXT PRIMARY KEY, openid TEXT NOT NULL REFERENCES members(openid), companyid TEXT NOT NULL,
  total_fen INTEGER NOT NULL, discount_fen INTEGER DEFAULT 0, time_end TEXT NOT NULL, device_info TEXT DEFAULT '',
  refunded INTEGER DEFAULT 0, reason TEXT DEFAULT '', refund_time TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS points (
  out_trade_no TEXT PRIMARY KEY, openid TEXT NOT NULL REFERENCES members(openid), companyid TEXT NOT NULL,
  points INTEGER NOT NULL, order_fen INTEGER DEFAULT 0, time_end TEXT NOT NULL, device_info TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS recharges (
  out_trade_no TEXT PRIMARY KEY, openid TEXT NOT NULL REFERENCES members(openid), companyid TEXT NOT NULL,
  total_fen INTEGER NOT NULL, gift_fen INTEGER NOT NULL, transaction_id TEXT DEFAULT '', device_info TEXT DEFAULT '',
  fkfs TEXT DEFAULT '', shop TEXT DEFAULT '', pos TEXT DEFAULT '', beizhu TEXT DEFAULT '', beiz TEXT DEFAULT '',
  time_end TEXT NOT NULL, voided INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS benefits (
  change_id TEXT PRIMARY KEY, appid TEXT NOT NULL, companyid TEXT DEFAULT '', openid TEXT DEFAULT '',
  prize TEXT NOT NULL, status TEXT DEFAULT '1', redeemed_time TEXT DEFAULT '', storename TEXT DEFAULT '',
  username TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS invoices (
  ddh TEXT PRIMARY KEY, companyid TEXT NOT NULL, shopid TEXT NOT NULL, amount_fen INTEGER NOT NULL,
  fkfs TEXT DEFAULT '', fptype TEXT DEFAULT '', remark TEXT DEFAULT '', rsta TEXT NOT NULL, dpsj TEXT NOT NULL,
  time_end TEXT DEFAULT '', expires TEXT DEFAULT '', userid TEXT DEFAULT '', email TEXT DEFAULT '', title TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS scenarios (
  code TEXT PRIMARY KEY, kind TEXT NOT NULL, polls INTEGER DEFAULT 3, err_code TEXT DEFAULT '',
  err_code_des TEXT DEFAULT '', name TEXT DEFAULT '');
CREATE TABLE IF NOT EXISTS versions (
  edition TEXT PRIMARY KEY, version TEXT NOT NULL, updatemsg TEXT DEFAULT '', flag INTEGER DEFAULT 0);
)SQL");
}

namespace {

// An absent member and a JSON null both give the fallback. Strings are returned without quotes,
// which dump would add; a number such as 6 becomes "6", so the seed may write text columns either
// way.
std::string Text(const nlohmann::json &object, const char *key, const std::string &fallback = "") {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();   // numbers and nested JSON (goods_info, fp_info, shoplist) are kept as text
}

// Accepts 500 as well as "500". A string that is no whole number falls back quietly, while any
// other type, including 1.5, true and null, throws. Null is thus treated differently here than in
// Text.
std::int64_t Number(const nlohmann::json &object, const char *key, std::int64_t fallback = 0) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_string()) return ParseFen(it->get<std::string>()).value_or(fallback);
    throw SeedError(std::string("\"") + key + "\" must be a whole number");
}

// "days_ago" + "time" ("hhmmss") -> 14 time digits, or the given "time_end" as it stands.
std::string SeedTime(const nlohmann::json &row, std::time_t now) {
    if (row.contains("time_end")) return Text(row, "time_end");
    // Goes back in steps of 86400 seconds and keeps the local date only: with now on 2024-02-03 at
    // noon and days_ago 2, the date is "20240201", and the default clock makes it
    // "20240201093000".
    const std::string date = TimeDigits(now - Number(row, "days_ago") * 86400).substr(0, 8);
    std::string clock = Text(row, "time", "093000");
    // A JSON number cannot carry a leading zero, so times before ten o'clock must be quoted: 93000
    // becomes a text of five characters and is refused, "093000" passes.
    if (clock.size() != 6 || !ParseFen(clock)) throw SeedError("\"time\" must be six digits hhmmss");
    return date + clock;
}

// A missing list means no rows; a member of another type, null included, is an error. The result
// is a reference, so the empty list is static to outlive the call, and a found list is valid only
// as long as the seed is.
const nlohmann::json &List(const nlohmann::json &seed, const char *key) {
    static const nlohmann::json empty = nlohmann::json::array();
    const auto it = seed.find(key);
    if (it == seed.end()) return empty;
    if (!it->is_array()) throw SeedError(std::string("\"") + key + "\" must be a list");
    return *it;
}

}  // namespace

// Fills all tables within one db.Transaction call. INSERT OR IGNORE keeps a stored row when its
// key turns up again, so editing a seed entry does not change a database that already holds that
// key. `now` matters only for entries that give no "time_end" of their own.
void LoadSeed(Database &db, const nlohmann::json &seed, std::time_t now) {
    if (!seed.is_object()) throw SeedError("the seed must be a JSON object");
    // The order of the lists matters where tables refer to each other: members go in before the
    // recharges and member_orders that name their openid, and each order goes in before its
    // refund.
    db.Transaction([&] {
        for (const auto &s : List(seed, "shops"))
            db.Run("INSERT OR IGNORE INTO shops VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   {Text(s, "companyid"), Text(s, "shopid"), Text(s, "shopname"), Text(s, "mchid_wx"),
                    Text(s, "appid_wx"), Text(s, "appid_zfb"), Text(s, "mainid_zfb"), Text(s, "appsecret_zfb"),
                    Text(s, "alipayStoreId"), Text(s, "goodstag"), Text(s, "printmod", "1"), Text(s, "key_wx", "0"),
                    Text(s, "key_zfb", "0"), Text(s, "FKFSSTR"), Text(s, "rate", "6"), Text(s, "goods_info"),
                    Text(s, "fp_info"), Text(s, "shoplist")});
        // An absent key_zfb is stored as NULL and a present one as text, even if empty, so the two
        // cases stay distinguishable in the table.
        for (const auto &c : List(seed, "cashiers"))
            db.Run("INSERT OR IGNORE INTO cashiers VALUES (?,?,?,?,?,?,?,?)",
                   {Text(c, "user_id"), Text(c, "password"), Text(c, "level", "0"), Text(c, "companyid"),
                    Text(c, "shopid"), Text(c, "user_name"), Text(c, "contact_tel"),
                    c.contains("key_zfb") ? Value(Text(c, "key_zfb")) : Value(nullptr)});
        for (const auto &m : List(seed, "members"))
            db.Run("INSERT OR IGNORE INTO members VALUES (?,?,?,?,?,?,?,?,?,?)",
                   {Text(m, "openid"), Text(m, "companyid"), Text(m, "cardcode"), Text(m, "phone"), Text(m, "name"),
                    Text(m, "level_name"), Text(m, "discount", "10"), Number(m, "balance_fen"), Number(m, "bonus"),
                    Text(m, "fpstatus", "0")});
        for (const auto &c : List(seed, "cards"))
            db.Run("INSERT OR IGNORE INTO cards VALUES (?,?,?,?,?)",
                   {Text(c, "code"), Text(c, "kind"), Text(c, "companyid"), Text(c, "names"), Text(c, "cardcode")});
        // The columns left out describe a redemption (redeemed_time, storename, username) and take
        // their empty defaults from the schema.
        for (const auto &b : List(seed, "benefits"))
            db.Run("INSERT OR IGNORE INTO benefits (change_id, appid, companyid, openid, prize, status) VALUES (?,?,?,?,?,?)",
                   {Text(b, "change_id"), Text(b, "appid"), Text(b, "companyid"), Text(b, "openid"), Text(b, "prize"),
                    Text(b, "status", "1")});
        // An order needs few members in the seed: way becomes "wx", state "SUCCESS", and the one
        // computed time serves as both time_end and created.
        for (const auto &o : List(seed, "orders")) {
            const std::string time = SeedTime(o, now);
            // Also the fallback for cash_fen: an order with total_fen 1000 and no cash_fen is
            // stored as paid with 1000 in cash_fen too.
            const std::int64_t total = Number(o, "total_fen");
            // transaction_id is UNIQUE, so its default is built from the bill: bill "A1" gets
            // "TA1". A shared default such as an empty text would make later orders clash and be
            // ignored.
            db.Run("INSERT OR IGNORE INTO orders (bill, way, companyid, shopid, merchant, auth_code, total_fen, cash_fen, "
                   "state, transaction_id, time_end, created, body, operator, fkid, device_info) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   {Text(o, "bill"), Text(o, "way", "wx"), Text(o, "companyid"), Text(o, "shopid"), Text(o, "merchant"),
                    Text(o, "auth_code"), total, Number(o, "cash_fen", total), Text(o, "state", "SUCCESS"),
                    Text(o, "transaction_id", "T" + Text(o, "bill")), time, time, Text(o, "body"), Text(o, "operator"),
                    Text(o, "fkid"), Text(o, "device_info")});
            // The refund id is derived from the bill, "RA1" for bill "A1", so a reload meets the
            // same key and adds no second refund. A seed order can therefore have one refund at
            // most, dated with the order's own time. The order's state is not adjusted to it.
            if (o.contains("refund_fen"))
                db.Run("INSERT OR IGNORE INTO refunds VALUES (?,?,?,?,?,?)",
                       {"R" + Text(o, "bill"), Text(o, "bill"), Number(o, "refund_fen"), time, Text(o, "operator"),
                        Text(o, "reason")});
        }
        // Amounts are whole fen. transaction_id, pos, beizhu and beiz are not taken from the seed
        // and keep the schema's empty defaults.
        for (const auto &r : List(seed, "recharges"))
            db.Run("INSERT OR IGNORE INTO recharges (out_trade_no, openid, companyid, total_fen, gift_fen, device_info, "
                   "fkfs, shop, time_end, voided) VALUES (?,?,?,?,?,?,?,?,?,?)",
                   {Text(r, "out_trade_no"), Text(r, "openid"), Text(r, "companyid"), Number(r, "total_fen"),
                    Number(r, "gift_fen"), Text(r, "device_info"), Text(r, "fkfs"), Text(r, "shop"), SeedTime(r, now),
                    Number(r, "voided")});
        // discount_fen and refunded are left to the schema, so a seeded member order starts with
        // no discount and not refunded.
        for (const auto &m : List(seed, "member_orders"))
            db.Run("INSERT OR IGNORE INTO member_orders (out_trade_no, openid, companyid, total_fen, time_end, "
                   "device_info) VALUES (?,?,?,?,?,?)",
                   {Text(m, "out_trade_no"), Text(m, "openid"), Text(m, "companyid"), Number(m, "total_fen"),
                    SeedTime(m, now), Text(m, "device_info")});
        // dpsj always receives the computed time, but time_end only for the states "3", "4" and
        // "5". With rsta absent the state is "-1" and time_end stays empty. Text has already
        // turned a numeric 3 into "3", so comparing strings covers both spellings.
        for (const auto &i : List(seed, "invoices")) {
            const std::string time = SeedTime(i, now);
            const std::string state = Text(i, "rsta", "-1");
            db.Run("INSERT OR IGNORE INTO invoices (ddh, companyid, shopid, amount_fen, fkfs, rsta, dpsj, time_end) "
                   "VALUES (?,?,?,?,?,?,?,?)",
                   {Text(i, "ddh"), Text(i, "companyid"), Text(i, "shopid"), Number(i, "amount_fen"), Text(i, "fkfs"),
                    state, time, state == "3" || state == "4" || state == "5" ? time : std::string()});
        }
        // The default of 3 polls also stands in the table definition and in struct Scenario; keep
        // the three in step.
        for (const auto &s : List(seed, "scenarios"))
            db.Run("INSERT OR IGNORE INTO scenarios VALUES (?,?,?,?,?,?)",
                   {Text(s, "code"), Text(s, "kind"), Number(s, "polls", 3), Text(s, "err_code"),
                    Text(s, "err_code_des"), Text(s, "name")});
        // The edition is the key, so each edition has a single version row.
        for (const auto &v : List(seed, "versions"))
            db.Run("INSERT OR IGNORE INTO versions VALUES (?,?,?,?)",
                   {Text(v, "edition"), Text(v, "version"), Text(v, "updatemsg"), Number(v, "flag")});
    });
}

// Reads the whole file before parsing it. An empty file opens without complaint but is then
// refused as invalid JSON.
void LoadSeedFile(Database &db, const std::string &path, std::time_t now) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SeedError("cannot read the seed file " + path);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off; a syntax error gives a discarded value
    // instead, which the next line tests.
    nlohmann::json seed = nlohmann::json::parse(text.str(), nullptr, false);
    if (seed.is_discarded()) throw SeedError(path + " is not valid JSON");
    // Seed, database and JSON errors are all rethrown as SeedError with the path in front, so a
    // caller needs one handler and the message tells which file to correct. Exceptions of other
    // types pass through unchanged.
    try {
        LoadSeed(db, seed, now);
    } catch (const SeedError &e) {
        throw SeedError(path + ": " + e.what());
    } catch (const DatabaseError &e) {
        throw SeedError(path + ": " + e.what());
    } catch (const nlohmann::json::exception &e) {
        throw SeedError(path + ": " + e.what());
    }
}

}  // namespace tovan::counterpart
