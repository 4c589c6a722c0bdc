// embed INPUT OUTPUT.cpp QUALIFIED::NAME
// Writes a C++ source defining `const std::span<const std::uint8_t> NAME`
// over the bytes of INPUT. Output goes through lib/files/output_file.h, so a
// failed run never leaves a half-written source behind.
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/files/input_file.h"
#include "lib/files/output_file.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << "usage: embed INPUT OUTPUT.cpp QUALIFIED::NAME\n"
                     "Writes a C++ source defining const std::span<const std::uint8_t> NAME\n"
                     "that holds the bytes of INPUT.\n";
        return 0;
    }
    if (argc != 4) {
        std::cerr << "embed: usage: embed INPUT OUTPUT.cpp QUALIFIED::NAME (see --help)\n";
        return 2;
    }
    const std::string input = argv[1], output = argv[2], qualified = argv[3];
    try {
        const std::vector<std::uint8_t> bytes = xp::ReadInputFile(input);
        std::string ns, name = qualified;
        if (const auto pos = qualified.rfind("::"); pos != std::string::npos) {
            ns = qualified.substr(0, pos);
            name = qualified.substr(pos + 2);
        }
        std::ostringstream out;
        out << "// Generated from " << input << "; do not edit.\n#include <cstdint>\n#include <span>\n";
        if (!ns.empty()) out << "namespace " << ns << " {\n";
        out << "namespace {\nalignas(16) const std::uint8_t kBytes[" << (bytes.empty() ? 1 : bytes.size()) << "] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i % 24 == 0) out << "\n";
            out << static_cast<unsigned>(bytes[i]) << ",";
        }
        out << "\n};\n}  // namespace\nextern const std::span<const std::uint8_t> " << name << ";\n"
            << "const std::span<const std::uint8_t> " << name << "(kBytes, " << bytes.size() << ");\n";
        if (!ns.empty()) out << "}  // namespace " << ns << "\n";
        xp::WriteOutputFile(output, out.str());
    } catch (const std::exception& e) {
        std::cerr << "embed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
