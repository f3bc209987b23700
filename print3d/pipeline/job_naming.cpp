/*
 * Builds job file names and comment header lines, removing from inserted text any character that
 * could end the post's comment or start a new line.
 */
#include "print3d/pipeline/job_naming.h"

#include <algorithm>

namespace print3d {

// "dir/part.tap" gives "dir/part_detail.tap", and a name without an extension, "part", gives
// "part_detail".
std::filesystem::path DetailFileName(const std::filesystem::path& fileName) {
    std::filesystem::path out = fileName.parent_path();
    out /= fileName.stem().string() + "_detail" + fileName.extension().string();
    return out;
}

std::string CommentSafe(const std::string& text, const lx::TVQPostProcessor& post) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        // Each character of CommentChar and EndComment is removed on its own, not as a sequence.
        // With "(" and ")", the text "A (B)" becomes "A B".
        if (post.CommentChar.find(c) != std::string::npos || post.EndComment.find(c) != std::string::npos)
            continue;
        out.push_back(c);
    }
    return out;
}

std::string UnitsLine(double linearUnits) {
    // An exact comparison: only 1.0 gives G21, and 25.4 or any other value gives G20.
    return linearUnits == 1.0 ? " G21" : " G20";
}

std::string CreatedLine(const lx::TVQPostProcessor& post, const std::string& timeAndDate,
                        const std::string& modelHint) {
    // Only the inserted texts pass through CommentSafe. The post's own comment markers are added
    // unchanged.
    return post.CommentChar + "Created " + CommentSafe(timeAndDate, post) + " from " +
           CommentSafe(modelHint, post) + post.EndComment;
}

std::string AlignCreatedLine(const lx::TVQPostProcessor& post, const std::string& timeAndDate) {
    return post.CommentChar + "Align Pattern Created " + CommentSafe(timeAndDate, post) + post.EndComment;
}

} // namespace print3d
