#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace diz {

inline constexpr int kParameterSlots = 10000;       // slots 0..9999
inline constexpr int kLastNumberedParameter = 7998; // #0..#7998 readable by G-code
inline constexpr int kNamedParameterBase = 8000;    // the first name gets slot 8001
inline constexpr int kLastParameterSlot = kParameterSlots - 1;

// One slot: numbered parameters use Value only; named ones also their ID
// (always lower case without blanks, since lines are cleaned first).
struct TParameter {
    std::u16string ID;
    double Value = 0;
};

// The numbered and named parameters, and the assignments of the line being
// read, which wait here until the interpreter applies them when it executes
// the line (so every word of a line sees the values from before the line).
struct TParameterStore {
    TParameterStore();

    std::vector<TParameter> parameters;        // kParameterSlots entries
    int total_user_pars = kNamedParameterBase; // highest named slot in use

    // Pending numbered assignments #n=value, in the order read.
    std::vector<int> parameter_numbers;
    std::vector<double> parameter_values;
    // Pending named assignments #<name>=value: slot, name, value.
    std::vector<int> parameter_string_numbers;
    std::vector<std::u16string> parameter_string_vars;
    std::vector<double> parameter_string_values;

    int parameter_occurrence() const { return static_cast<int>(parameter_numbers.size()); }
    int parameter_occurrence_string() const { return static_cast<int>(parameter_string_numbers.size()); }

    // Empties every slot, forgets all names and drops pending assignments.
    void reset();
    void clear_pending();
    void clear_pending_numbered();
    void clear_pending_named();
    // Applies the numbered assignments in order, then the named ones (slot
    // value and name), and empties both lists.
    void apply_pending();

    // Slot of a named parameter among 8000..total_user_pars (first match), or -1.
    int find_named(std::u16string_view name) const;
};

} // namespace diz
