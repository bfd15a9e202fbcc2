/*
 * Follows a click on the convert button from the typed source name to the launch of the probe. The
 * click trims and checks the source, asks for a folder, checks the folder and the tool, sets up
 * the job, makes the output name and then starts the tool. The tests break this chain at one step
 * and check that the later steps left no trace, while values stored by earlier steps remain. The
 * rest covers how a source is picked and how the window switches between busy and idle.
 */
#include "job_fixture.h"

namespace {

class Convert : public JobTest {
 protected:
  // Asks for exactly one message, so a test that clicks several times must clear the list between
  // clicks.
  void ExpectOneError(const Text& text) {
    ASSERT_EQ(w.Application.messages.size(), 1u);
    EXPECT_EQ(w.Application.messages[0].text, text);
    EXPECT_EQ(w.Application.messages[0].caption, u"ERROR");
    EXPECT_EQ(w.Application.messages[0].icon, tk::TMsgIcon::Error);
  }
  // The three signs belong together: a start would disable the button, switch the timer on and
  // leave a command in the launcher.
  void ExpectIdleAndNothingStarted() {
    EXPECT_TRUE(w.ConvertButton.enabled);
    EXPECT_FALSE(w.Timer.enabled);
    EXPECT_TRUE(launcher.commands.empty());
  }
};

}  // namespace

TEST_F(Convert, RefusalsBeforeTheBrowserOpens) {
  // Typed is what stands in the edit before the click, shown is what the click leaves there: the
  // trimmed text is written back even when the source is then refused.
  const struct {
    const char16_t* typed;
    const char16_t* shown;
    const char16_t* message;
  } cases[] = {
      {u"", u"", u"Please select one source video file."},
      {u"  \t ", u"", u"Please select one source video file."},
      {u"  D:\\none.mov ", u"D:\\none.mov", u"The source video file not exists."},
      {u"D:\\Clips", u"D:\\Clips", u"The source video file not exists."},  // a folder is no file
  };
  // The folder has to exist in the fake, or the last row would only repeat the missing-file case.
  files.AddDir(u"D:\\Clips");
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.typed));
    w.Application.messages.clear();
    w.SourceEdit.text = c.typed;
    form->ConvertButtonClick();
    EXPECT_EQ(w.SourceEdit.text, c.shown);
    ExpectOneError(c.message);
    EXPECT_TRUE(w.FolderBrowser.calls.empty());
    ExpectIdleAndNothingStarted();
  }
}

TEST_F(Convert, CancelledBrowserIsSilentAndChangesNothing) {
  ReadyToConvert(u"D:\\Clips\\clip.mov");
  // The blanks around the name show that trimming comes before the browser and is kept after a
  // cancel.
  w.SourceEdit.text = u" D:\\Clips\\clip.mov ";
  // An answer of nullopt is a cancel; an answer holding an empty text would be an accepted browse
  // without a folder. This assignment also drops the answer ReadyToConvert queued.
  w.FolderBrowser.answers = {std::nullopt};
  // The two folders differ in their last backslash, so the check on the browser call can tell that
  // it opens on FLastOutputDir and not on FOutputDir.
  Job().FLastOutputDir() = u"D:\\Before";
  Job().FOutputDir() = u"D:\\Before\\";
  Job().FPhase() = jpConvert;
  form->ConvertButtonClick();
  EXPECT_EQ(w.SourceEdit.text, u"D:\\Clips\\clip.mov");
  ASSERT_EQ(w.FolderBrowser.calls.size(), 1u);
  EXPECT_EQ(w.FolderBrowser.calls[0].title, u"Please select a output folder");
  EXPECT_EQ(w.FolderBrowser.calls[0].folder, u"D:\\Before");
  EXPECT_TRUE(w.Application.messages.empty());
  EXPECT_EQ(Job().FLastOutputDir(), u"D:\\Before");
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Before\\");
  // The phase left by an earlier job stays too, because the job is set up only after the browser
  // and the checks behind it.
  EXPECT_EQ(Job().FPhase(), jpConvert);
  ExpectIdleAndNothingStarted();
}

TEST_F(Convert, RefusalsAfterTheBrowserKeepTheChosenFolder) {
  ReadyToConvert();
  files.files.erase(u"C:\\App\\Flickwright.dll");
  // The answers are used up in order, one for each click below: no folder name, a folder that does
  // not exist, a good folder.
  w.FolderBrowser.answers = {Text(u""), Text(u"D:\\Nowhere"), Text(u"D:\\Out")};
  w.ProgressGroupBox.caption = u"Convert";

  form->ConvertButtonClick();
  ExpectOneError(u"Please input one output folder.");

  w.Application.messages.clear();
  form->ConvertButtonClick();
  ExpectOneError(u"Directory \"D:\\Nowhere\" don't exists.");
  // The choice is stored before the folder is checked, so even a refused folder ends up in the
  // job.
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Nowhere");

  w.Application.messages.clear();
  form->ConvertButtonClick();  // folder is fine, the tool is missing
  ExpectOneError(u"\"Flickwright.dll\" error.");
  EXPECT_EQ(Job().FLastOutputDir(), u"D:\\Out");
  // Still without a closing backslash: that is added when the output name is made, and a missing
  // tool stops the click before that.
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Out");
  EXPECT_TRUE(files.opened.empty());  // a missing tool is not opened
  // The tool check comes before the job is set up, so phase and caption are those from before the
  // click.
  EXPECT_EQ(Job().FPhase(), jpIdle);
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert");
  ExpectIdleAndNothingStarted();

  // The next browse opens on the folder picked last time.
  w.FolderBrowser.answers = {std::nullopt};
  form->ConvertButtonClick();
  EXPECT_EQ(w.FolderBrowser.calls.back().folder, u"D:\\Out");
}

TEST_F(Convert, AWrongToolFileIsRefused) {
  ReadyToConvert();
  std::vector<uint8_t> bad = GoodToolBytes();
  // Changes one byte of a tool that would pass. The file exists under the right name, so the
  // refusal can come only from its content.
  bad[4 + 7] = 0x45;
  files.AddFile(u"C:\\App\\Flickwright.dll", bad);
  form->ConvertButtonClick();
  ExpectOneError(u"\"Flickwright.dll\" error.");
  ExpectIdleAndNothingStarted();
}

TEST_F(Convert, ASuccessfulCommandSetsUpTheJobAndStartsTheProbe) {
  ReadyToConvert(u"D:\\Clips\\clip.mov", u"D:\\Out");
  // Bitrate, duration and phase are filled as if a job had run before. If the setup left them, the
  // new job would measure its progress against the old 83 seconds and take its video rate from the
  // old source.
  Job().FBitrate() = u"1500";
  Job().FDuration() = 83;
  Job().FPhase() = jpConvert;
  form->ConvertButtonClick();
  EXPECT_TRUE(w.Application.messages.empty());
  EXPECT_EQ(Job().FSourceFile(), u"D:\\Clips\\clip.mov");
  EXPECT_EQ(Job().FOutputFile(), u"D:\\Out\\clip.mp4");
  // The chosen D:\Out gains its backslash here, while FLastOutputDir keeps the folder as the
  // browser gave it.
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Out\\");
  EXPECT_EQ(Job().FLastOutputDir(), u"D:\\Out");
  EXPECT_EQ(Job().FPhase(), jpProbe);
  EXPECT_EQ(Job().FBitrate(), u"");
  EXPECT_EQ(Job().FDuration(), 0u);
  EXPECT_EQ(Job().FOutputLines().Count(), 0);
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert to \"D:\\Out\\clip.mp4\" ...");
  ASSERT_EQ(launcher.commands.size(), 1u);
  // The click launches the probe alone; the conversion line is built later, when the timer sees
  // the probe end.
  EXPECT_EQ(launcher.commands[0].text, u"\"C:\\App\\Flickwright.dll\" -i \"D:\\Clips\\clip.mov\"");
  EXPECT_FALSE(w.ConvertButton.enabled);
  EXPECT_TRUE(w.Timer.enabled);
}

TEST_F(Convert, NoOutputNameStopsAfterSettingUpTheJob) {
  ReadyToConvert();
  Job().FPhase() = jpConvert;
  // -1 is a radio group with nothing chosen, so no extension and no output name can be made.
  w.FormatRadioGroup.index = -1;
  w.ProgressGroupBox.caption = u"Convert";
  form->ConvertButtonClick();
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Please select one output video format.");
  // Phase and source are set before the name is made, so they belong to the new job although
  // nothing was launched.
  EXPECT_EQ(Job().FPhase(), jpProbe);
  EXPECT_EQ(Job().FSourceFile(), u"D:\\Clips\\clip.mov");
  EXPECT_EQ(Job().FOutputFile(), u"");
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Out");  // not normalised: no format
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert");
  ExpectIdleAndNothingStarted();

  // Every name taken: nothing visible at all.
  w.Application.messages.clear();
  w.FormatRadioGroup.index = 0;
  // The first click used up the answer from ReadyToConvert, so the second needs its own.
  w.FolderBrowser.answers.push_back(Text(u"D:\\Out"));
  // With every path reported as existing no free output name can be found. Unlike the missing
  // format this ends without a message, but only after the folder has got its backslash.
  files.fileExists = [](const Text&) { return true; };
  form->ConvertButtonClick();
  EXPECT_TRUE(w.Application.messages.empty());
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Out\\");
  ExpectIdleAndNothingStarted();
}

// The source is checked twice, before the browser opens and again in StartTranscoder. The file
// passes the first check and is gone at the second, which returns without a message.
TEST_F(Convert, SourceVanishedWhileBrowsingStartsNothing) {
  ReadyToConvert();
  w.FolderBrowser.answers.clear();
  // The source disappears while the browser is open.
  struct VanishingBrowser : tk::TFolderBrowser {
    fake::Files* files;
    bool BrowseForFolder(const Text&, Text& folder) override {
      files->files.erase(u"D:\\Clips\\clip.mov");
      folder = u"D:\\Out";
      return true;
    }
  } browser;
  browser.files = &files;
  // Built by hand because the fixture's Recreate would pass its own folder browser. FormCreate has
  // to follow, as it does there, before the form is used.
  form = std::make_unique<TFlickwrightForm>(
      w.Controls(), TFormServices{w.Application, files, browser, launcher},
      TFormSettings{u"C:\\App\\Flickwright.exe", u"", kWindowsPaths, kTestIdentity, kInvariantFormat});
  form->FormCreate();
  form->ConvertButtonClick();
  EXPECT_TRUE(w.Application.messages.empty());
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert to \"D:\\Out\\clip.mp4\" ...");  // stays until idle again
  ExpectIdleAndNothingStarted();
}

TEST_F(Convert, SourcePickerSeedsTheFoldersOnlyOnce) {
  // One answer per click: a cancel, then two movies in different folders. Neither file exists in
  // the fake, so the picker takes a name without looking for it.
  w.OpenDialog.answers = {std::nullopt, Text(u"D:\\Clips\\a.mov"), Text(u"F:\\Other\\b.mov")};
  form->OpenButtonClick();  // cancelled
  EXPECT_EQ(w.SourceEdit.text, u"");
  EXPECT_EQ(Job().FOutputDir(), u"");
  form->OpenButtonClick();
  EXPECT_EQ(w.SourceEdit.text, u"D:\\Clips\\a.mov");
  EXPECT_EQ(Job().FLastOutputDir(), u"D:\\Clips\\");
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Clips\\");
  form->OpenButtonClick();
  EXPECT_EQ(w.SourceEdit.text, u"F:\\Other\\b.mov");
  // The second pick changes the source alone. Once a folder is known, picking a movie elsewhere
  // must not move the output.
  EXPECT_EQ(Job().FLastOutputDir(), u"D:\\Clips\\");
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Clips\\");

  Recreate();
  w.OpenDialog.answers = {Text(u"E:\\a.mov")};
  form->OpenButtonClick();
  // A new form knows no folder, so the pick seeds it again. For a file in the root the folder is
  // the drive with its backslash.
  EXPECT_EQ(Job().FOutputDir(), u"E:\\");
}

// A movie handed in from outside (command line, drop) acts as a pick: it
// seeds the folders only while none is known and is offered by the dialog.
TEST_F(Convert, SourceHandedInActsAsAPick) {
  files.AddFile(u"D:\\Clips\\a.mov", size_t{10});
  files.AddFile(u"F:\\Other\\b.mov", size_t{10});
  files.AddDir(u"D:\\Clips");
  // No name, a missing file and a folder are refused before the edit or the folders are touched.
  for (const char16_t* path : {u"", u"D:\\Clips\\missing.mov", u"D:\\Clips"}) {
    EXPECT_FALSE(form->OpenSourceFile(path));
    EXPECT_EQ(w.SourceEdit.text, u"");
    EXPECT_EQ(Job().FOutputDir(), u"");
  }
  EXPECT_TRUE(form->OpenSourceFile(u"D:\\Clips\\a.mov"));
  EXPECT_EQ(w.SourceEdit.text, u"D:\\Clips\\a.mov");
  EXPECT_EQ(Job().FLastOutputDir(), u"D:\\Clips\\");
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Clips\\");
  EXPECT_EQ(w.OpenDialog.fileName, u"D:\\Clips\\a.mov");
  // The dialog is told the name for its next opening but is not shown now.
  EXPECT_EQ(w.OpenDialog.shown, 0);
  EXPECT_TRUE(form->OpenSourceFile(u"F:\\Other\\b.mov"));
  EXPECT_EQ(w.SourceEdit.text, u"F:\\Other\\b.mov");
  EXPECT_EQ(Job().FOutputDir(), u"D:\\Clips\\");

  // While a job runs nothing changes.
  Job().EnableControls(false);
  // The disabled controls alone mark the window as busy here; no tool was started.
  EXPECT_FALSE(form->OpenSourceFile(u"D:\\Clips\\a.mov"));
  EXPECT_EQ(w.SourceEdit.text, u"F:\\Other\\b.mov");
  EXPECT_EQ(w.OpenDialog.fileName, u"F:\\Other\\b.mov");
}

TEST_F(Convert, NewWindowStartValues) {
  // Taken from the folder of the program path given in the settings, with its backslash kept so
  // that a file name can be joined on.
  EXPECT_EQ(Job().FAppDir(), u"C:\\App\\");
  EXPECT_EQ(Job().FLastOutputDir(), u"");
  EXPECT_EQ(Job().FOutputDir(), u"");
  EXPECT_EQ(Job().FSourceFile(), u"");
  EXPECT_EQ(Job().FOutputFile(), u"");
  EXPECT_EQ(Job().FBitrate(), u"");
  EXPECT_EQ(Job().FPhase(), jpIdle);
  EXPECT_EQ(Job().FDuration(), 0u);
  EXPECT_EQ(Job().FReadChunkSize(), 4096u);
  EXPECT_EQ(Job().FOutputLines().Count(), 0);
  EXPECT_FALSE(Job().FInTick());
  EXPECT_FALSE(Job().HoldsProcess());
  EXPECT_FALSE(Job().TranscoderRunning());
  EXPECT_FALSE(Job().TranscoderEnded());
  EXPECT_TRUE(w.ConvertButton.enabled);
  EXPECT_EQ(w.FormatRadioGroup.index, 0);
}

// Runs the switch to busy, back to idle and to idle once more. The bar is moved before each switch
// because a bar already at 0 could not show the reset.
TEST_F(Convert, BusySwitchBothWays) {
  w.ProgressGroupBox.caption = u"Convert to \"x\" ...";
  w.ProgressBar.position = 55;
  Job().EnableControls(false);
  for (bool enabled : {w.OpenButton.enabled, w.ConvertButton.enabled, w.FormatRadioGroup.enabled, w.SourceEdit.enabled,
                       w.CloseButton.enabled})
    EXPECT_FALSE(enabled);
  EXPECT_EQ(w.Application.cursor, tk::crHourGlass);
  EXPECT_EQ(w.ProgressBar.position, 0);
  EXPECT_EQ(w.SourceEdit.color, tk::TColor::clBtnFace);
  // Going busy leaves the caption alone, since the click has already put the output name there;
  // going idle restores it.
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert to \"x\" ...");
  EXPECT_EQ(w.SourceEdit.repaints, 1);
  // Closing asks the form first through the closeQuery that the fixture connects to
  // FormCloseQuery.
  w.form.Close();
  EXPECT_EQ(w.form.closed, 0);  // refused while busy
  form->WWWLabelClick();        // the web label still works
  EXPECT_EQ(w.Application.urls, std::vector<Text>{u"https://www.flickwright.example/"});

  w.ProgressBar.position = 30;
  Job().EnableControls(true);
  for (bool enabled : {w.OpenButton.enabled, w.ConvertButton.enabled, w.FormatRadioGroup.enabled, w.SourceEdit.enabled,
                       w.CloseButton.enabled})
    EXPECT_TRUE(enabled);
  EXPECT_EQ(w.Application.cursor, tk::crDefault);
  EXPECT_EQ(w.ProgressBar.position, 0);
  EXPECT_EQ(w.SourceEdit.color, tk::TColor::clWindow);
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert");
  EXPECT_EQ(w.SourceEdit.repaints, 2);

  // Already idle: still resets the bar and the caption.
  w.ProgressBar.position = 30;
  w.ProgressGroupBox.caption = u"x";
  Job().EnableControls(true);
  EXPECT_EQ(w.ProgressBar.position, 0);
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert");

  form->CloseButtonClick();
  EXPECT_EQ(w.form.closed, 1);
}
