/*
 * Appends finished matches to a file named after the current UTC day, working out the name afresh
 * for each append, so the log moves to a new file at midnight UTC without any state.
 */
#include "server/callbreak/MatchLogFiles.h"

#include "base/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace callbreakroom {

std::string MatchLogFiles::todaysFile() const
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char name[64];
    // `tm_year` counts from 1900 and `tm_mon` from 0, hence the additions.
    std::snprintf(name, sizeof(name), "matches-%04d-%02d-%02d.log", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return (std::filesystem::path(folder) / name).string();
}

void MatchLogFiles::append(const std::string& matchLines)
{
    const std::string file = todaysFile();
    std::error_code error;
    // The error is not looked at: without the folder the open below fails, and that is reported.
    std::filesystem::create_directories(folder, error);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << matchLines;
    // Flushing before the test brings a failed disk write to light while it can still be logged.
    out.flush();
    if (!out)
        base::Log::write("callbreak: could not write the match log ", file);
}

} // namespace callbreakroom
