// Where the game server keeps its match logs: each finished match is
// appended whole to the day's file of a folder (matches-YYYY-MM-DD.log, by
// UTC), in the format of docs/match-log.md.
#pragma once

#include <string>
#include <utility>

namespace callbreakroom {

class MatchLogFiles {
public:
    explicit MatchLogFiles(std::string directory) : folder(std::move(directory)) {}

    // Appends one match's lines; a failure is logged and the match lost.
    void append(const std::string& matchLines);
    // The file a match finished now goes to.
    std::string todaysFile() const;

private:
    std::string folder;
};

} // namespace callbreakroom
