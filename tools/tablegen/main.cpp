// Build step: writes one table file beside the executables from its CSV.
//   torvan_tablegen nomogram-men|nomogram-women|classes <input.csv> <output>

#include "TableCsv.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool ReadFile(const char *path, std::string &out)
{
    // Read in binary so CRLF files reach the parser unchanged, where SplitLines strips the '\r'.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

// Written to a temporary name first, so an interrupted build never leaves half a table.
bool WriteFile(const std::string &path, const std::string &bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        // Checking after close catches a failed write or flush, which the open check cannot.
        if (!out)
            return false;
    }
    // When the rename fails, false is returned and the temporary file stays beside the target.
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Usage mistakes exit with 2, while unreadable input, bad CSV and unwritable output exit with
    // 1.
    if (argc != 4) {
        std::cerr << "usage: torvan_tablegen nomogram-men|nomogram-women|classes <input.csv> <output>\n";
        return 2;
    }
    const std::string kind = argv[1];
    std::string csv;
    if (!ReadFile(argv[2], csv)) {
        std::cerr << argv[2] << ": cannot read\n";
        return 1;
    }

    std::string error;
    std::string bytes;
    if (kind == "nomogram-men" || kind == "nomogram-women") {
        const auto values = TableGen::ParseNomogramCsv(
            csv, kind == "nomogram-men" ? TableGen::MenWorkloads() : TableGen::WomenWorkloads(), error);
        if (!values.empty())
            bytes = TableGen::NomogramBytes(values);
    } else if (kind == "classes") {
        const auto values = TableGen::ParseClassCsv(csv, error);
        if (!values.empty())
            bytes = TableGen::ClassFileText(values);
    } else {
        std::cerr << "unknown table kind " << kind << "\n";
        return 2;
    }
    // Both parsers return an empty vector on error, which leaves bytes empty; error then holds the
    // reason.
    if (bytes.empty()) {
        std::cerr << argv[2] << ": " << error << "\n";
        return 1;
    }
    if (!WriteFile(argv[3], bytes)) {
        std::cerr << argv[3] << ": cannot write\n";
        return 1;
    }
    return 0;
}
