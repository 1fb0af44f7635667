#pragma once
// The model layer's start: a program calls it once before it makes an
// object system over the catalogue model, before the layers above install
// theirs. Safe to call again.
namespace model {

// Registers the business classes and the persistence adapters.
void Install();

}  // namespace model
