/*
 * Holds the parameter slots and the assignments a line queues; apply_pending moves the queue into
 * the slots, and reset empties the store so named slots start again after 8000.
 */
#include "diz/interp/parameter_store.h"

namespace diz {

TParameterStore::TParameterStore() : parameters(kParameterSlots) {}

void TParameterStore::reset() {
    for (TParameter& p : parameters) {
        p.ID.clear();
        p.Value = 0;
    }
    total_user_pars = kNamedParameterBase;
    clear_pending();
}

void TParameterStore::clear_pending() {
    clear_pending_numbered();
    clear_pending_named();
}

void TParameterStore::clear_pending_numbered() {
    parameter_numbers.clear();
    parameter_values.clear();
}

void TParameterStore::clear_pending_named() {
    parameter_string_numbers.clear();
    parameter_string_vars.clear();
    parameter_string_values.clear();
}

void TParameterStore::apply_pending() {
    // Slot numbers outside 0..9999 are skipped; a slot queued twice ends with the later value.
    for (size_t i = 0; i < parameter_numbers.size(); ++i) {
        const int n = parameter_numbers[i];
        if (n >= 0 && n < kParameterSlots) parameters[n].Value = parameter_values[i];
    }
    for (size_t i = 0; i < parameter_string_numbers.size(); ++i) {
        const int slot = parameter_string_numbers[i];
        if (slot < 0 || slot >= kParameterSlots) continue;
        parameters[slot].Value = parameter_string_values[i];
        parameters[slot].ID = parameter_string_vars[i];
    }
    clear_pending();
}

int TParameterStore::find_named(std::u16string_view name) const {
    // The scan stops at total_user_pars, capped at 9999, so slots past the last one allocated are
    // never looked at.
    const int last = total_user_pars < kLastParameterSlot ? total_user_pars : kLastParameterSlot;
    for (int slot = kNamedParameterBase; slot <= last; ++slot) {
        if (parameters[slot].ID == name) return slot;
    }
    return -1;
}

} // namespace diz
