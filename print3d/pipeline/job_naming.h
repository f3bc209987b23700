#pragma once

// File names and header lines of the job files a print writes.

#include "lx/records/post_processor.h"

#include <filesystem>
#include <string>

namespace print3d {

// "part.tap" gives "part_detail.tap", in the same folder.
std::filesystem::path DetailFileName(const std::filesystem::path& fileName);

// The text with line breaks and the post's comment characters removed, so
// that it cannot end the comment it is written into or start a new line.
std::string CommentSafe(const std::string& text, const lx::TVQPostProcessor& post);

// " G21" for millimetre units (1.0), " G20" otherwise.
std::string UnitsLine(double linearUnits);

// The first header line of a print: when it was made and from which model.
std::string CreatedLine(const lx::TVQPostProcessor& post, const std::string& timeAndDate,
                        const std::string& modelHint);
std::string AlignCreatedLine(const lx::TVQPostProcessor& post, const std::string& timeAndDate);

} // namespace print3d
