// Reading the store catalogue.
#include "services/StoreCatalogue.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace services {

namespace {

// Turns the JSON catalogue into a list of products, all or nothing: the first entry that breaks a
// rule ends the reading with a message in `error` and no list. readStoreCatalogue() only loads the
// file, leaves the checks to parseStoreCatalogue() and puts the path before its message. On
// success `error` is left as it was.
constexpr double largestPayout = 1e9;

} // namespace

std::optional<std::vector<Product>> parseStoreCatalogue(const std::string& text, std::string& error)
{
    auto catalogue = nlohmann::json::parse(text, nullptr, false);
    // The order matters: the [] operator throws on a value that is neither object nor null, and
    // would add a missing key.
    if (!catalogue.is_object() || !catalogue.contains("products") || !catalogue["products"].is_array()) {
        error = "the catalogue is not an object with a \"products\" list";
        return std::nullopt;
    }
    std::vector<Product> products;
    std::set<std::string> ids;
    for (const auto& entry : catalogue["products"]) {
        // Counts from 1 for the messages. Earlier entries were all accepted, so with two stored
        // this is the third.
        std::size_t position = products.size() + 1;
        // Anything but a string reads as empty, so an entry that is not even an object ends in the
        // "id" and "price" message below.
        auto member = [&](const char* key) {
            return entry.is_object() && entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>()
                                                                                    : std::string();
        };
        Product product{member("id"), member("title"), member("price"), 0};
        if (entry.is_object() && entry.contains("payout") && entry["payout"].is_number())
            product.payout = entry["payout"].get<double>();
        if (product.id.empty() || product.priceText.empty()) {
            error = "product " + std::to_string(position) + " needs an \"id\" and a \"price\"";
            return std::nullopt;
        }
        // Both limits are excluded: 0.5 passes, 0 and 1000000000 do not. A missing or non-numeric
        // payout is still 0 and is refused here.
        if (!(product.payout > 0 && product.payout < largestPayout)) {
            error = "product " + product.id + " needs a \"payout\" above 0 and below 1000000000";
            return std::nullopt;
        }
        if (!ids.insert(product.id).second) {
            error = "product " + product.id + " is listed twice";
            return std::nullopt;
        }
        if (product.title.empty())
            product.title = product.id;
        products.push_back(std::move(product));
    }
    // An empty "products" list is valid and gives an empty vector, which differs from the nullopt
    // of a failure.
    return products;
}

std::optional<std::vector<Product>> readStoreCatalogue(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto products = parseStoreCatalogue(text.str(), error);
    if (!products)
        error = path + ": " + error;
    return products;
}

} // namespace services
