#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Turns the published table CSVs in data/tables/ into the files the evaluations read.
// Every parser is strict: a table that does not have exactly the expected shape is
// an error, so a broken CSV stops the build instead of shipping a wrong table.
namespace TableGen {

constexpr int kNomogramFirstHr = 118;
constexpr int kNomogramRows = 53;     // heart rates 118..170
constexpr int kNomogramColumns = 9;
constexpr int kNomogramValues = kNomogramRows * kNomogramColumns; // 477
constexpr int kAgeGroups = 16;
constexpr int kThresholds = 6;
constexpr int kClassValues = kAgeGroups * kThresholds; // 96

// The column workloads (kpm/min) each nomogram must have, in order.
std::vector<int> MenWorkloads();
std::vector<int> WomenWorkloads();

// "hr,<workloads>" then one row per heart rate 118..170; an empty cell is 0.
// Returns the 477 values row-major, or an empty vector with `error` set.
std::vector<float> ParseNomogramCsv(std::string_view csv, const std::vector<int> &workloads,
                                    std::string &error);

// "age_group,t0,..,t5" then the sixteen age groups 12-13 .. 75-79 in order.
// Returns the 96 thresholds in file order (threshold-major: all t0, then all t1, ...).
std::vector<int32_t> ParseClassCsv(std::string_view csv, std::string &error);

// 477 little-endian IEEE-754 singles, no header.
std::string NomogramBytes(const std::vector<float> &values);

// One line per threshold, its sixteen age groups separated by blanks.
std::string ClassFileText(const std::vector<int32_t> &values);

} // namespace TableGen
