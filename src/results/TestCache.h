#pragma once

#include <unordered_map>
#include <vector>

class CKytPerson;

// A person's stored tests of one kind, keyed by the person object of the data
// manager's loaded group list (its address, not its ID).
template <typename T>
using TestCache = std::unordered_map<const CKytPerson *, std::vector<T>>;
