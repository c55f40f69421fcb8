#include "app/command_line.h"

#include "check/text.h"

namespace rk {

Arguments SplitArguments(const std::vector<std::string>& args) {
    Arguments a;
    a.count = args.size();
    a.kommandozeile = !args.empty();
    // Argument k is taken when a separator follows it, i.e. when it is not the last one; the
    // last one always sets Auto, whatever its position.
    for (std::size_t k = 0; k + 1 < args.size() && k < kValueArguments; ++k) a.values[k] = args[k];
    if (args.size() >= 2) a.nAuto = Atoi(args.back());
    return a;
}

}  // namespace rk
