#pragma once
// What the six form wizards' pages say and which fields a page holds, one
// entry each: the texts that differ between them, and the page split of the
// parameter table; the diode wizard takes its first pages from here too.
#include <string>

struct TFormWizardTexts {
  const char* Module;
  const char* Device;         // page captions: D + " Name and Description" ...
  const char* WelcomeDevice;  // the welcome title and text
  const char* ButtonDevice;   // the radio buttons on page 1
  const char* NameQuestion;
  const char* NameExamples;
  const char* DescriptionPrompt;
  const char* DescriptionExamples;
  const char* NameInstruction;  // page 2
  const char* ParameterInstruction;
  const char* OptionsInstruction;  // Sallow's page 4; nullptr for one parameter page
  int FirstPageFields;             // parameters on the first parameter page
  int EnterFields;                 // of those, the leading ones where Enter moves on
};

const TFormWizardTexts* FindFormWizardTexts(const std::string& module);

// The texts all six show alike.
extern const char* const kImplementationCaption;
extern const char* const kImplementationInstruction;
extern const char* const kNewComponentNote;
extern const char* const kExistingComponentNote;
extern const char* const kExistingComponentExplanation;
extern const char* const kPreviewInstruction;
extern const char* const kEndText;
std::string WelcomeText(const TFormWizardTexts& texts);
