#include "statements.hpp"

#include <cctype>
#include <regex>

namespace tds {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && (std::isspace(static_cast<unsigned char>(s[e - 1])) || s[e - 1] == ';')) --e;
    return s.substr(b, e - b);
}

std::string first_word(const std::string& s) {
    std::size_t e = 0;
    while (e < s.size() && !std::isspace(static_cast<unsigned char>(s[e])) && s[e] != ';') ++e;
    return s.substr(0, e);
}

std::string strip_brackets(std::string s) {
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

std::string bare_proc_name(const std::string& name) {
    std::string n = trim(name);
    std::size_t dot = n.rfind('.');
    if (dot != std::string::npos) n = n.substr(dot + 1);
    return lower(strip_brackets(n));
}

bool is_exec_sp_databases(const std::string& sql) {
    static const std::regex re(
        R"(^\s*exec(ute)?\s+((\[?\w+\]?\s*\.\s*)?\[?\w*\]?\s*\.\s*)?\[?sp_databases\]?\s*;?\s*$)",
        std::regex::icase | std::regex::ECMAScript);
    return std::regex_match(sql, re);
}

StatementResult sp_databases(StatementContext& ctx, TokenStream& out) {
    const std::vector<Column> cols = {
        {"DATABASE_NAME", ColumnType::NVarChar, 128, false},
        {"DATABASE_SIZE", ColumnType::Int, 4, true},
        {"REMARKS", ColumnType::VarChar, 254, true},
    };
    StatementResult r;
    if (!ctx.config.listing.ok) {
        // As a server answers a login that may not run the procedure: an
        // error of class 14 and no result set.
        out.message(true, std::uint32_t(ctx.config.listing.error_number), 1, 14,
                    ctx.config.listing.error_message, ctx.server_name);
        r.error = true;
        return r;
    }
    out.col_metadata(cols);
    r.rows_begin = out.size();
    const int fillers = ctx.config.filler_databases;
    for (int i = 1; i <= fillers; ++i) {
        out.row(cols, {filler_database_name(i, fillers), "8192", std::nullopt});
        r.row_ends.push_back(out.size());
    }
    for (const DatabaseEntry& d : ctx.config.databases) {
        out.row(cols, {d.name, std::to_string(d.size_kb), std::nullopt});
        r.row_ends.push_back(out.size());
    }
    r.rows = r.row_ends.size();
    return r;
}

StatementResult run_statement(const std::string& sql, StatementContext& ctx, TokenStream& out) {
    StatementResult r;
    std::string t = trim(sql);
    std::string lt = lower(t);
    auto error = [&](std::uint32_t number, std::uint8_t state, std::uint8_t cls, const std::string& msg) {
        out.message(true, number, state, cls, msg, ctx.server_name);
        r.error = true;
    };

    if (t.empty()) return r;
    if (is_exec_sp_databases(t)) return sp_databases(ctx, out);

    static const std::regex restore_re(R"(^restore\s+database\s+(\[[^\]]*\]|\S+))", std::regex::icase);
    std::smatch m;
    if (std::regex_search(t, m, restore_re)) {
        std::string db = strip_brackets(m[1].str());
        if (ctx.config.restore.ok) {
            out.message(false, 4035, 1, 0,
                        "Processed 0 pages for database '" + db + "', file '" + db + "' on file 1.", ctx.server_name);
            out.message(false, 3014, 1, 0,
                        "RESTORE DATABASE successfully processed 0 pages in 0.010 seconds (0.000 MB/sec).",
                        ctx.server_name);
        } else {
            error(std::uint32_t(ctx.config.restore.error_number), 1, 16, ctx.config.restore.error_message);
            error(3013, 1, 16, "RESTORE DATABASE is terminating abnormally.");
        }
        return r;
    }

    std::string word = lower(first_word(t));
    if (word == "set") return r;  // session options are accepted silently
    if (word == "use") {
        std::string db = strip_brackets(trim(t.substr(3)));
        const DatabaseEntry* d = ctx.config.find_database(db);
        if (!d) {
            error(911, 1, 16,
                  "Database '" + db + "' does not exist. Make sure that the name is entered correctly.");
            return r;
        }
        out.env_change_string(1, d->name, ctx.current_database);
        out.message(false, 5701, 1, 0, "Changed database context to '" + d->name + "'.", ctx.server_name);
        ctx.current_database = d->name;
        return r;
    }
    if (word == "exec" || word == "execute") {
        std::string rest = trim(t.substr(word.size()));
        std::string proc = first_word(rest);
        error(2812, 62, 16, "Could not find stored procedure '" + strip_brackets(proc) + "'.");
        return r;
    }
    error(156, 1, 15, "Incorrect syntax near the keyword '" + first_word(t) + "'.");
    return r;
}

}  // namespace tds
