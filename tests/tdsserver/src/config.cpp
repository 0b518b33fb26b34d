/*
 * Reads the test server's settings from a line-based text file and answers questions about them.
 * parse_config builds a fresh Config from top to bottom, and order matters: account and database
 * keys apply to the entry most recently started. Any bad line throws with its number, so a Config
 * is returned whole or not at all. ConfigSource::load reads the file again on each call and falls
 * back to the last Config that parsed, which lets the file be edited, even wrongly, while the
 * server runs.
 */
#include "config.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace tds {

// Compares byte by byte. The casts matter because tolower is undefined for a negative char, which
// bytes of non-ASCII text can be.
bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The first match wins when a login is given twice. The pointer leads into accounts, so it is
// valid only while this Config lives and the list is unchanged.
const Account* Config::find_account(const std::string& login) const {
    for (const Account& a : accounts)
        if (iequals(a.login, login)) return &a;
    return nullptr;
}

// Same rules as find_account: first match, null when there is none, and a pointer tied to this
// Config.
const DatabaseEntry* Config::find_database(const std::string& name) const {
    for (const DatabaseEntry& d : databases)
        if (iequals(d.name, name)) return &d;
    return nullptr;
}

// The list counts only when any_database is false; an empty list then opens nothing.
bool Config::account_may_open(const Account& a, const std::string& db) {
    if (a.any_database) return true;
    for (const std::string& d : a.databases)
        if (iequals(d, db)) return true;
    return false;
}

std::string filler_database_name(int i, int count) {
    std::string digits = std::to_string(i);
    // All names of one set get the same width, at least four digits, so sorting them as text keeps
    // number order. Number 7 of 50 is filler0007, but number 7 of 12000 is filler00007.
    std::size_t width = std::max<std::size_t>(4, std::to_string(count).size());
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return "filler" + digits;
}

namespace {

// Text that is all blanks gives an empty string, as both ends meet.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The words are matched in lower case only; "Yes" is an error.
bool parse_bool(const std::string& v, int line) {
    if (v == "yes" || v == "true" || v == "1" || v == "on") return true;
    if (v == "no" || v == "false" || v == "0" || v == "off") return false;
    throw std::runtime_error("line " + std::to_string(line) + ": expected yes or no, got '" + v + "'");
}

// max must fit in an int, since the result is narrowed after the check against it.
int parse_int(const std::string& v, int line, long max = 86400000) {
    try {
        std::size_t used = 0;
        long n = std::stol(v, &used, 10);
        // stol stops at the first character it cannot use, so comparing used with the length is
        // what rejects "12ms". Empty and too large texts make stol itself throw, and the handler
        // below turns every case into the same message with the line number.
        if (used != v.size() || n < 0 || n > max) throw std::invalid_argument("range");
        return int(n);
    } catch (const std::exception&) {
        throw std::runtime_error("line " + std::to_string(line) + ": expected a number from 0 to " +
                                 std::to_string(max) + ", got '" + v + "'");
    }
}

std::runtime_error line_error(int line, const std::string& what) {
    return std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// `browser MODE [ARGS]`: the mode word, then what that mode takes.
BrowserSetting parse_browser(const std::string& value, int line) {
    std::size_t mode_end = value.find_first_of(" \t");
    // Without a separator mode_end is npos, and substr then takes the whole value.
    std::string mode = value.substr(0, mode_end);
    std::string args = mode_end == std::string::npos ? "" : trim(value.substr(mode_end));
    static const BrowserMode plain[] = {BrowserMode::Answer,   BrowserMode::Silent,    BrowserMode::NpOnly,
                                        BrowserMode::DeadPort, BrowserMode::BlackHole, BrowserMode::Garbage,
                                        BrowserMode::Oversized};
    BrowserSetting b;
    // Matching against browser_mode_name keeps the spelling accepted here the same as the one
    // written to the record. A new mode without arguments must be added to both plain and that
    // function.
    for (BrowserMode m : plain) {
        if (mode != browser_mode_name(m)) continue;
        if (!args.empty()) throw line_error(line, "browser " + mode + " takes nothing after it");
        b.mode = m;
        return b;
    }
    if (mode == "others") {
        b.mode = BrowserMode::Others;
        std::istringstream list(args);
        std::string item;
        // An empty item between commas arrives as an empty name and is refused, but one trailing
        // comma yields no item, so "A," is just A.
        while (std::getline(list, item, ',')) {
            std::string name = trim(item);
            // A ';' would break the answer text, where it separates the fields.
            bool clean = !name.empty() && name.size() <= kMaxInstanceNameLength;
            for (char ch : name)
                if (ch == ';' || std::isspace(static_cast<unsigned char>(ch)) ||
                    std::iscntrl(static_cast<unsigned char>(ch)))
                    clean = false;
            if (!clean)
                throw line_error(line, "browser others: '" + name + "' is not an instance name (1 to " +
                                           std::to_string(kMaxInstanceNameLength) +
                                           " characters, no ';', spaces or control characters)");
            b.others.push_back(name);
        }
        // Reached with an empty list only when nothing followed the mode word, since the loop then
        // never runs.
        if (b.others.empty()) throw line_error(line, "browser others needs NAME[,NAME...]");
        if (b.others.size() > kMaxBrowserOthers)
            throw line_error(line, "browser others takes at most " + std::to_string(kMaxBrowserOthers) + " names");
        return b;
    }
    if (mode == "many") {
        b.mode = BrowserMode::Many;
        b.many = parse_int(args, line, kMaxBrowserMany);
        // parse_int lets 0 through, so the lower limit is checked here. A missing number has
        // already failed there.
        if (b.many < 1) throw line_error(line, "browser many needs a number from 1 to " + std::to_string(kMaxBrowserMany));
        return b;
    }
    throw line_error(line, "unknown browser mode '" + mode +
                               "' (answer, silent, others, many, np_only, dead_port, black_hole, garbage, oversized)");
}

}  // namespace

const char* browser_mode_name(BrowserMode mode) {
    switch (mode) {
        case BrowserMode::Answer: return "answer";
        case BrowserMode::Silent: return "silent";
        case BrowserMode::Others: return "others";
        case BrowserMode::Many: return "many";
        case BrowserMode::NpOnly: return "np_only";
        case BrowserMode::DeadPort: return "dead_port";
        case BrowserMode::BlackHole: return "black_hole";
        case BrowserMode::Garbage: return "garbage";
        case BrowserMode::Oversized: return "oversized";
    }
    // Reached only for a value that is not one of the enumerators.
    return "?";
}

Config parse_config(const std::string& text) {
    Config c;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // Files with CRLF endings leave a '\r' here. It has to go before the value is taken, or a
        // password, which is not trimmed, would end in it.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string t = trim(raw);
        // '#' starts a comment only as the first visible character; further on it is part of the
        // value.
        if (t.empty() || t[0] == '#') continue;
        // Key is the first word; the value is the rest of the line.
        std::size_t lead = raw.find_first_not_of(" \t");
        std::size_t key_end = raw.find_first_of(" \t", lead);
        std::string key = raw.substr(lead, key_end == std::string::npos ? std::string::npos : key_end - lead);
        // The password keeps everything after exactly one separator, spaces included.
        std::string verbatim = key_end == std::string::npos ? "" : raw.substr(key_end + 1);
        // "password  a b " has two spaces after the key: verbatim is " a b " and value is "a b".
        std::string value = trim(verbatim);
        // Looks up the newest account on each call, so the keys below need no current-account
        // variable and fail clearly when no account has been started.
        auto need_account = [&]() -> Account& {
            if (c.accounts.empty())
                throw std::runtime_error("line " + std::to_string(line) + ": '" + key + "' before any 'account'");
            return c.accounts.back();
        };
        if (key == "account") {
            if (value.empty()) throw std::runtime_error("line " + std::to_string(line) + ": account needs a login");
            // A repeated login adds a second entry instead of changing the first, and find_account
            // then keeps returning the first.
            c.accounts.push_back(Account{value, "", false, true, {}});
        } else if (key == "password") {
            need_account().password = verbatim;
            need_account().password_set = true;
        } else if (key == "password_env") {
            // The password comes from the server's environment, so it is never stored in a file.
            const char* v = std::getenv(value.c_str());
            // An unset variable and one set to nothing both give an empty password; password_set
            // tells them apart.
            need_account().password = v ? v : "";
            need_account().password_set = v != nullptr;
        } else if (key == "allow") {
            Account& a = need_account();
            // A later allow line for the same account replaces the earlier one instead of adding
            // to it.
            a.databases.clear();
            a.any_database = value == "*";
            if (!a.any_database) {
                // Empty items are skipped here, so "a,,b" allows a and b. An allow line with no
                // value leaves the list empty and shuts the account out of every database.
                std::istringstream list(value);
                std::string item;
                while (std::getline(list, item, ','))
                    if (!trim(item).empty()) a.databases.push_back(trim(item));
            }
        } else if (key == "database") {
            if (value.empty()) throw std::runtime_error("line " + std::to_string(line) + ": database needs a name");
            // 8192 is the size until a database_size_kb line follows for this entry.
            c.databases.push_back(DatabaseEntry{value, 8192});
        } else if (key == "database_size_kb") {
            if (c.databases.empty())
                throw std::runtime_error("line " + std::to_string(line) + ": database_size_kb before any database");
            c.databases.back().size_kb = parse_int(value, line);
        } else if (key == "restore") {
            if (value == "ok") {
                c.restore = RestoreAnswer{};
            } else if (value.rfind("error", 0) == 0) {
                // After the five letters of "error", the number is read and the rest of the line
                // becomes the message: "error 3201 Cannot open" gives 3201 and "Cannot open". A
                // missing, zero or negative number is refused.
                std::istringstream rs(value.substr(5));
                int number = 0;
                if (!(rs >> number) || number <= 0)
                    throw std::runtime_error("line " + std::to_string(line) + ": restore error needs a number");
                std::string msg;
                std::getline(rs, msg);
                c.restore = RestoreAnswer{false, number, trim(msg)};
            } else {
                throw std::runtime_error("line " + std::to_string(line) + ": restore is 'ok' or 'error N message'");
            }
        } else if (key == "listing") {
            if (value == "ok") {
                // Setting ok again clears an error given on an earlier line, as the last listing
                // line wins.
                c.listing = RestoreAnswer{};
            } else if (value.rfind("error", 0) == 0) {
                std::istringstream ls(value.substr(5));
                int number = 0;
                if (!(ls >> number) || number <= 0)
                    throw std::runtime_error("line " + std::to_string(line) + ": listing error needs a number");
                std::string msg;
                std::getline(ls, msg);
                c.listing = RestoreAnswer{false, number, trim(msg)};
            } else {
                throw std::runtime_error("line " + std::to_string(line) + ": listing is 'ok' or 'error N message'");
            }
        } else if (key == "server_name") {
            c.server_name = value;
        } else if (key == "refuse_connections") {
            c.refuse_connections = parse_bool(value, line);
        } else if (key == "delay_prelogin_ms") {
            c.delay_prelogin_ms = parse_int(value, line);
        } else if (key == "delay_login_ms") {
            c.delay_login_ms = parse_int(value, line);
        } else if (key == "never_answer_login") {
            c.never_answer_login = parse_bool(value, line);
        } else if (key == "delay_batch_ms") {
            c.delay_batch_ms = parse_int(value, line);
        } else if (key == "drop_mid_result") {
            c.drop_mid_result = parse_bool(value, line);
        } else if (key == "drip_prelogin_ms") {
            c.drip_prelogin_ms = parse_int(value, line);
        } else if (key == "drip_login_ms") {
            c.drip_login_ms = parse_int(value, line);
        } else if (key == "drip_rows_ms") {
            c.drip_rows_ms = parse_int(value, line);
        } else if (key == "ignore_cancel") {
            c.ignore_cancel = parse_bool(value, line);
        } else if (key == "filler_databases") {
            // The range is checked here, so a count above kMaxFillerDatabases fails the whole file
            // instead of being cut down.
            c.filler_databases = parse_int(value, line, kMaxFillerDatabases);
        } else if (key == "browser") {
            c.browser = parse_browser(value, line);
        } else {
            // Unknown keys are errors, so a misspelt setting is reported instead of being silently
            // ignored.
            throw std::runtime_error("line " + std::to_string(line) + ": unknown key '" + key + "'");
        }
    }
    return c;
}

Config ConfigSource::load() {
    // Held for the whole call, as both the last good Config and the last problem are read and
    // changed here.
    std::lock_guard<std::mutex> guard(mu_);
    std::string problem;
    // With no path there is no file to read, and the stored Config or the defaults are used.
    if (path_.empty()) return last_good_ ? *last_good_ : Config{};
    std::ifstream f(path_, std::ios::binary);
    if (!f) {
        problem = "cannot read config file " + path_;
    } else {
        std::stringstream ss;
        ss << f.rdbuf();
        try {
            // parse_config throws before the assignment takes place, so a bad file leaves the
            // previous Config untouched.
            last_good_ = parse_config(ss.str());
            // Forgetting the old problem lets the same mistake be reported again if it comes back
            // after a good load.
            last_problem_.clear();
            return *last_good_;
        } catch (const std::exception& e) {
            problem = "config " + path_ + ": " + e.what();
        }
    }
    // load may run for every request, so a problem is printed once and not again until it changes.
    if (problem != last_problem_) {
        std::cerr << "tdsserver: " << problem << (last_good_ ? " (keeping previous config)" : "") << std::endl;
        last_problem_ = problem;
    }
    // If no load has ever succeeded, the server goes on with the built-in defaults.
    return last_good_ ? *last_good_ : Config{};
}

}  // namespace tds
