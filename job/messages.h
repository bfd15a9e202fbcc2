// The texts the job shows, letter for letter.
#pragma once

namespace msg {

inline constexpr char16_t kErrorCaption[] = u"ERROR";
inline constexpr char16_t kInformationCaption[] = u"INFORMATION";

inline constexpr char16_t kNoSource[] = u"Please select one source video file.";
inline constexpr char16_t kSourceMissing[] = u"The source video file not exists.";
inline constexpr char16_t kNoOutputFolder[] = u"Please input one output folder.";
inline constexpr char16_t kFolderMissingBefore[] = u"Directory \"";
inline constexpr char16_t kFolderMissingAfter[] = u"\" don't exists.";
// Shown both when the tool file is missing and when its identity bytes don't match. The name
// repeats ToolFileName by hand, so the two must change together.
inline constexpr char16_t kToolError[] = u"\"Flickwright.dll\" error.";
inline constexpr char16_t kNoFormat[] = u"Please select one output video format.";
inline constexpr char16_t kCannotStart[] = u"Can't start to codec video.";
// Followed by the output file's name and kQuoteDot, which also closes kFailureBefore; the failure
// text names the source file instead.
inline constexpr char16_t kSuccessBefore[] = u"Success saving as \"";
inline constexpr char16_t kFailureBefore[] = u"Can't codec \"";
inline constexpr char16_t kQuoteDot[] = u"\".";

inline constexpr char16_t kBrowseTitle[] = u"Please select a output folder";
// Wraps the output file's name as the group caption, which stays through both passes until
// EnableControls(true) puts kIdleCaption back.
inline constexpr char16_t kJobLineBefore[] = u"Convert to \"";
inline constexpr char16_t kJobLineAfter[] = u"\" ...";
inline constexpr char16_t kIdleCaption[] = u"Convert";

}  // namespace msg
