/*
 * Parses the nomogram and class-threshold CSVs into flat vectors, then turns those vectors into
 * the binary nomogram file and the text class file. Both parsers cut the text with SplitLines and
 * SplitCells. They check the header and each row's key against the expected sequence, convert
 * cells with ParseWhole, and stop at the first mismatch. That error is prefixed with Where's
 * one-based line number. The parsed layouts are row-major by heart rate for nomograms and
 * threshold-major for classes, and NomogramBytes and ClassFileText write them out in that same
 * order.
 */
#include "TableCsv.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace TableGen {

namespace {

// ParseClassCsv requires the rows in exactly this order, and the index g of a name here is the g
// used for its thresholds in the values vector.
const char *const kAgeGroupNames[kAgeGroups] = {
    "12-13", "14-15", "16-17", "18-19", "20-24", "25-29", "30-34", "35-39",
    "40-44", "45-49", "50-54", "55-59", "60-64", "65-69", "70-74", "75-79",
};

// Inner blank lines are kept, so a blank row fails the line-count check. Only trailing ones are
// dropped, and one '\r' per line is removed, so "a\r\nb\n\n" gives {"a", "b"}.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // Trailing blank lines carry nothing.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Every comma starts a cell and there is no quoting, so "a,,b" gives three cells with an empty
// middle one, and a trailing comma gives an empty last cell.
std::vector<std::string_view> SplitCells(std::string_view line)
{
    std::vector<std::string_view> cells;
    for (;;) {
        const size_t comma = line.find(',');
        cells.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return cells;
        line.remove_prefix(comma + 1);
    }
}

// The whole cell must be consumed, so "12x" or "12 " fails, an empty cell fails, and an int32_t
// value out of range fails through the error code.
template <typename T>
bool ParseWhole(std::string_view cell, T &out)
{
    const char *end = cell.data() + cell.size();
    const auto [ptr, ec] = std::from_chars(cell.data(), end, out);
    return ec == std::errc() && ptr == end && !cell.empty();
}

std::string Where(size_t lineIndex)
{
    return "line " + std::to_string(lineIndex + 1) + ": ";
}

} // namespace

// Each list must equal the header workloads column by column, indexed by c from 0 to 8.
std::vector<int> MenWorkloads() { return {300, 450, 600, 750, 900, 1050, 1200, 1350, 1500}; }
std::vector<int> WomenWorkloads() { return {300, 375, 450, 525, 600, 675, 750, 825, 900}; }

std::vector<float> ParseNomogramCsv(std::string_view csv, const std::vector<int> &workloads,
                                    std::string &error)
{
    const std::vector<std::string_view> lines = SplitLines(csv);
    // This counts lines after trailing blank lines are removed, so it needs exactly 54 lines.
    if (lines.size() != size_t(kNomogramRows) + 1) {
        error = "expected a header and " + std::to_string(kNomogramRows) + " rows, found "
                + std::to_string(lines.size()) + " lines";
        return {};
    }
    const std::vector<std::string_view> header = SplitCells(lines[0]);
    if (header.size() != size_t(kNomogramColumns) + 1 || header[0] != "hr") {
        error = Where(0) + "the header must be hr and nine workloads";
        return {};
    }
    for (int c = 0; c < kNomogramColumns; ++c) {
        int w = 0;
        if (!ParseWhole(header[c + 1], w) || w != workloads[c]) {
            error = Where(0) + "column " + std::to_string(c + 1) + " must be workload "
                    + std::to_string(workloads[c]);
            return {};
        }
    }

    // Cells left empty are skipped below and keep this 0.0f.
    std::vector<float> values(kNomogramValues, 0.0f);
    for (int r = 0; r < kNomogramRows; ++r) {
        const std::vector<std::string_view> cells = SplitCells(lines[r + 1]);
        int hr = 0;
        if (cells.size() != size_t(kNomogramColumns) + 1 || !ParseWhole(cells[0], hr)
            || hr != kNomogramFirstHr + r) {
            error = Where(r + 1) + "expected heart rate " + std::to_string(kNomogramFirstHr + r)
                    + " and nine cells";
            return {};
        }
        for (int c = 0; c < kNomogramColumns; ++c) {
            const std::string_view cell = cells[c + 1];
            if (cell.empty())
                continue; // outside the table
            float v = 0.0f;
            // The negated comparison also rejects a parsed NaN, along with zero and negatives, so
            // an empty cell is the only way to store 0.
            if (!ParseWhole(cell, v) || !(v > 0.0f)) {
                error = Where(r + 1) + "cell " + std::to_string(c + 1) + " is not a positive number";
                return {};
            }
            // Heart rate 140, column 2 gives r = 22, and 22 * 9 + 2 = 200.
            values[size_t(r * kNomogramColumns + c)] = v;
        }
    }
    return values;
}

std::vector<int32_t> ParseClassCsv(std::string_view csv, std::string &error)
{
    const std::vector<std::string_view> lines = SplitLines(csv);
    if (lines.size() != size_t(kAgeGroups) + 1) {
        error = "expected a header and " + std::to_string(kAgeGroups) + " age groups, found "
                + std::to_string(lines.size()) + " lines";
        return {};
    }
    // The header is compared as a whole string, so extra spaces or quotes fail.
    if (lines[0] != "age_group,t0,t1,t2,t3,t4,t5") {
        error = Where(0) + "the header must be age_group,t0,t1,t2,t3,t4,t5";
        return {};
    }
    std::vector<int32_t> values(kClassValues, 0);
    for (int g = 0; g < kAgeGroups; ++g) {
        const std::vector<std::string_view> cells = SplitCells(lines[g + 1]);
        if (cells.size() != size_t(kThresholds) + 1 || cells[0] != kAgeGroupNames[g]) {
            error = Where(g + 1) + "expected age group " + kAgeGroupNames[g] + " and six thresholds";
            return {};
        }
        for (int t = 0; t < kThresholds; ++t) {
            int32_t v = 0;
            if (!ParseWhole(cells[t + 1], v)) {
                error = Where(g + 1) + "threshold t" + std::to_string(t) + " is not a whole number";
                return {};
            }
            // The previous threshold of the same age group sits at (t - 1) * 16 + g and must be
            // strictly lower, so 28 followed by 28 fails.
            if (t > 0 && v <= values[size_t((t - 1) * kAgeGroups + g)]) {
                error = Where(g + 1) + "thresholds must rise";
                return {};
            }
            // Stored threshold-major: t = 1, g = 8 lands at index 24.
            values[size_t(t * kAgeGroups + g)] = v;
        }
    }
    return values;
}

std::string NomogramBytes(const std::vector<float> &values)
{
    std::string bytes;
    bytes.reserve(values.size() * 4);
    for (float v : values) {
        const uint32_t bits = std::bit_cast<uint32_t>(v);
        // Bytes are emitted lowest first by shifting, so the output is little-endian on any host;
        // 477 floats give 1908 bytes.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((bits >> shift) & 0xFFu));
    }
    return bytes;
}

std::string ClassFileText(const std::vector<int32_t> &values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        text += std::to_string(values[i]);
        // A newline follows every sixteenth value and the last one, and a blank follows the
        // others, so 96 values give six lines of sixteen.
        text += (i % kAgeGroups == kAgeGroups - 1 || i + 1 == values.size()) ? '\n' : ' ';
    }
    return text;
}

} // namespace TableGen
