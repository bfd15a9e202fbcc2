// The window's components, declared once for both windows over the
// toolkit's control types (the Win32 or the GTK ones); the names are the
// form's own. Each window builds them from the layout data by their kind.
#pragma once

#include "job/flickwright_form.h"
#include "window/form_layout.h"

namespace window {

template <typename TImage, typename TLabel, typename TGroupBox, typename TEdit, typename TButton, typename TRadioGroup,
          typename TProgressBar, typename TTimer, typename TOpenDialog>
struct FormComponents {
  TImage LogoImage;
  TLabel WWWLabel;
  TGroupBox SourceGroupBox;
  TEdit SourceEdit;
  TButton OpenButton;
  TRadioGroup FormatRadioGroup;
  TButton ConvertButton;
  TButton CloseButton;
  TGroupBox ProgressGroupBox;
  TProgressBar ProgressBar;
  TTimer Timer;
  TOpenDialog OpenDialog;

  // The button and the group box that a layout entry of that kind stands for.
  TButton& ButtonOf(const layout::ControlLayout& c) {
    TButton* buttons[] = {&OpenButton, &ConvertButton, &CloseButton};
    return *buttons[layout::Ordinal(c)];
  }
  TGroupBox& GroupBoxOf(const layout::ControlLayout& c) {
    return layout::ParentFor(c) == layout::Parent::SourceGroupBox ? SourceGroupBox : ProgressGroupBox;
  }

  // What the job uses of them.
  TFormControls Controls(tk::TForm& form) {
    return TFormControls{form,          SourceEdit,  OpenButton,       FormatRadioGroup,
                         ConvertButton, CloseButton, ProgressGroupBox, ProgressBar,
                         Timer,         OpenDialog};
  }
};

// ButtonOf and GroupBoxOf follow the layout's order; a layout that changed
// it fails here rather than on screen.
static_assert(layout::SameName(layout::NameOf(layout::Kind::Button, 0), "OpenButton") &&
              layout::SameName(layout::NameOf(layout::Kind::Button, 1), "ConvertButton") &&
              layout::SameName(layout::NameOf(layout::Kind::Button, 2), "CloseButton") &&
              !layout::NameOf(layout::Kind::Button, 3));
static_assert(layout::SameName(layout::NameOf(layout::Kind::GroupBox, 0), "SourceGroupBox") &&
              layout::SameName(layout::NameOf(layout::Kind::GroupBox, 1), "ProgressGroupBox") &&
              !layout::NameOf(layout::Kind::GroupBox, 2));
// One of each other kind.
static_assert(layout::SameName(layout::NameOf(layout::Kind::Image, 0), "LogoImage") &&
              layout::SameName(layout::NameOf(layout::Kind::Label, 0), "WWWLabel") &&
              layout::SameName(layout::NameOf(layout::Kind::Edit, 0), "SourceEdit") &&
              layout::SameName(layout::NameOf(layout::Kind::RadioGroup, 0), "FormatRadioGroup") &&
              layout::SameName(layout::NameOf(layout::Kind::ProgressBar, 0), "ProgressBar"));

}  // namespace window
