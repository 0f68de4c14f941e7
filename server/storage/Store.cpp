// Picks the adapter from the address form.
#include "storage/Store.h"

#include "storage/PostgresStore.h"
#include "storage/SqliteStore.h"

namespace storage {

// Only the "sqlite:" prefix, seven characters, is cut off, so "sqlite:data.db" opens "data.db"; a
// PostgreSQL address is passed on whole. Any other form opens nothing and returns null with a
// failure.
std::unique_ptr<Store> openStore(std::string_view address, Status& status)
{
    if (address.starts_with("sqlite:"))
        return SqliteStore::open(std::string(address.substr(7)), status);
    if (address.starts_with("postgresql://") || address.starts_with("postgres://"))
        return PostgresStore::open(std::string(address), status);
    status = Status::failure("unknown database address (expected sqlite:PATH or postgresql://...)");
    return nullptr;
}

} // namespace storage
