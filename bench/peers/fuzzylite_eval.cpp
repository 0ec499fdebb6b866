// A small fuzzylite program that does what "orbweaver-cli eval --csv" does,
// the peer of the batch timing (scripts/bench_eval_csv.sh): reads an FCL
// controller and a CSV table whose first row names input variables,
// evaluates every further row and prints it with the outputs ("%.6g").
//
//   fuzzylite_eval CONTROLLER.fcl TABLE.csv

#include <fl/Headers.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzzylite_eval CONTROLLER.fcl TABLE.csv\n");
        return 2;
    }
    std::unique_ptr<fl::Engine> engine(fl::FclImporter().fromFile(argv[1]));
    std::ifstream in(argv[2]);
    std::string line;
    if (!engine || !in || !std::getline(in, line)) {
        std::fprintf(stderr, "fuzzylite_eval: cannot read the controller or the table\n");
        return 1;
    }
    std::vector<fl::InputVariable*> columns;
    for (const std::string& name : split(line)) {
        columns.push_back(engine->getInputVariable(name));
    }
    std::string header = line;
    for (const fl::OutputVariable* out : engine->outputVariables()) {
        header += "," + out->getName();
    }
    std::printf("%s\n", header.c_str());
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line);
        if (fields.size() != columns.size()) {
            continue;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            columns[i]->setValue(std::strtod(fields[i].c_str(), nullptr));
        }
        engine->process();
        std::printf("%s", line.c_str());
        for (const fl::OutputVariable* out : engine->outputVariables()) {
            std::printf(",%.6g", out->getValue());
        }
        std::printf("\n");
    }
    return 0;
}
