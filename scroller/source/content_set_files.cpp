// The compile of a source directory whose PNG sources are read from its files.
#include "lib/png/png_image.h"
#include "scroller/source/content_set.h"

namespace scroller::source {

CompiledSet CompileContentSet(const std::filesystem::path& sourceDir, const BuildOptions& options) {
    return CompileContentSet(
        sourceDir, [](const std::filesystem::path& file) { return xp::png::ReadIndexed(file); }, options);
}

}  // namespace scroller::source
