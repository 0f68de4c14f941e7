// Profile writes shared between the processes on one PostgreSQL database:
// the transaction that commits a group of writes also sends a notice of them
// (NOTIFY), and every process listens for the others' notices on a
// connection of its own (LISTEN).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "storage/GroupCommit.h"
#include "storage/Store.h"

namespace storage {

// The channel of the notices.
inline constexpr const char* profileWriteChannel = "callbreak_profile_writes";

// The notices that tell of `writes`, each within PostgreSQL's payload limit;
// `origin` names the writing process, so that it can ignore its own.
std::vector<std::string> profileWriteNotices(const std::string& origin, std::span<const ProfileWrite* const> writes);

// The writes a notice tells of, unless it is from `ownOrigin` or malformed.
std::vector<WrittenProfile> writesInNotice(const std::string& payload, const std::string& ownOrigin);

// Listens on a connection to `address` on a thread of its own until
// destroyed; a lost connection is made again (after a pause) and reported
// as possibly missed writes.
std::unique_ptr<ProfileWatch> startPostgresWatch(const std::string& address, std::string ownOrigin,
                                                 ProfileWriteListener& listener);

} // namespace storage
