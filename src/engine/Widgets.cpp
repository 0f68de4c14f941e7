// The small amount of behaviour widget parts have: clamping and filtering.
#include "engine/Widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

// Takes only the id off the shared registry; the event drops the stored function when it next
// prunes its list.
void Subscription::remove()
{
    if (auto events = registry.lock())
        std::erase(events->ids, id);
    // Lets go of the registry, so a second call finds nothing to lock.
    registry.reset();
}

bool Subscription::active() const
{
    auto events = registry.lock();
    return events && std::find(events->ids.begin(), events->ids.end(), id) != events->ids.end();
}

void Slider::setValue(float v)
{
    // Ordering the bounds first matters because std::clamp is undefined when the lower one exceeds
    // the upper.
    float clamped = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers)
        clamped = std::round(clamped);
    // Also ends the recursion when a listener sets the same value again.
    if (clamped == current)
        return;
    current = clamped;
    onValueChanged.invoke(current);
}

float Slider::normalizedValue() const
{
    // Equal bounds would divide by zero. With a range of 10 to 20, a value of 15 gives 0.5.
    return maxValue == minValue ? 0 : (current - minValue) / (maxValue - minValue);
}

namespace {

// Counts characters, not bytes, so that a limit holds for any script.
std::size_t characters(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é"
        // counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string InputField::accepted(std::string text, std::string_view typed) const
{
    for (std::size_t i = 0; i < typed.size();) {
        unsigned char lead = static_cast<unsigned char>(typed[i]);
        // The lead byte gives the length of the UTF-8 sequence: 0xC3 means 2 bytes, 0xE2 means 3.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::string_view character = typed.substr(i, length);
        i += length;
        // Skips the character and goes on: "12a3" leaves "123".
        if (contentType == InputContentType::Digits && !(length == 1 && std::isdigit(lead)))
            continue;
        if (characterLimit > 0 && characters(text) >= static_cast<std::size_t>(characterLimit))
            break;
        text += character;
    }
    return text;
}

void InputField::replace(std::string text)
{
    if (text == current)
        return;
    // Stored before the listeners run, so one that reads text() sees the new value.
    current = std::move(text);
    onValueChanged.invoke(current);
}

void InputField::setText(std::string_view text) { replace(accepted({}, text)); }

void InputField::type(std::string_view typed) { replace(accepted(current, typed)); }

void InputField::backspace()
{
    if (current.empty())
        return;
    std::size_t end = current.size() - 1;
    // Steps back to the lead byte, so a whole character goes: "aé" is three bytes, `end` moves
    // from 2 to 1 and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(current[end]) & 0xC0) == 0x80)
        --end;
    replace(current.substr(0, end));
}

void Toggle::setIsOn(bool value)
{
    if (on == value)
        return;
    on = value;
    onValueChanged.invoke(on);
}

void ScrollList::setScrollbarValue(float v)
{
    float clamped = std::clamp(v, 0.0f, 1.0f);
    if (clamped == value)
        return;
    value = clamped;
    onValueChanged.invoke(value);
}

} // namespace engine
