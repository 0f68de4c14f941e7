// The stand-in store's catalogue file: a JSON object whose "products" list
// gives each product's "id", "title", "price" text and "payout" quantity.
#pragma once

#include "services/Store.h"

#include <optional>
#include <string>
#include <vector>

namespace services {

// The products of the catalogue text; nullopt with `error` set when the
// text is not a catalogue (every product needs a non-empty id and price, a
// payout above 0 and below a billion, and ids must differ).
std::optional<std::vector<Product>> parseStoreCatalogue(const std::string& text, std::string& error);
// The same from a file.
std::optional<std::vector<Product>> readStoreCatalogue(const std::string& path, std::string& error);

} // namespace services
