#pragma once

#include <string>

// What seeddb writes into a file: groups and persons as the person-management program
// keeps them, one custom protocol, and for benchmark files stored Astrand tests.
struct DemoDatabaseSpec
{
    int Groups = 2;
    int Persons = 12;      // spread evenly over the groups
    int Tests = 0;         // Astrand tests, spread over the persons
    int SamplesPerTest = 360;
};

namespace DemoDatabase {

// Creates the tables that are missing and adds the rows; a file that already holds
// persons is left as it is. Returns false with the reason in error.
bool Write(const std::string &path, const DemoDatabaseSpec &spec, std::string &error);

} // namespace DemoDatabase
