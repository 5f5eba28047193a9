#pragma once
// The netlist template language: a template is cut into tokens once and may
// be expanded any number of times. The parser variants (NetlistTemplateParsers)
// say where net names and parameter values come from.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"

class TParameterDataList;
class TAbstractNetlistTemplateParser;

enum TNetlistTemplateTokenKind : int32_t {
  ntText = 0,
  ntNewLine = 1,
  ntFirstGroup = 2,
  ntSecondGroup = 3,
  ntPin = 4,
  ntValue = 5,
  ntOptionalValue = 6,
  ntIfDefined = 7,
  ntIfDefinedElse = 8,
  ntIfUndefined = 9,
  ntIfUndefinedElse = 10,
  ntRestIfDefined = 11,
  ntRestIfNotBlank = 12,
};

struct TAbstractNetlistTemplateToken {
  TAbstractNetlistTemplateParser* Parser = nullptr;
  TNetlistTemplateTokenKind Kind = ntText;
  std::string Text;
  std::unique_ptr<TAbstractNetlistTemplateParser> First, Second;
};

// (callback data, net name, pin kind 0..3, result in and out).
using TNetNameMapCallback = std::function<void(int32_t data, const std::string& net, int pinKind, std::string& result)>;

class TAbstractNetlistTemplateParser {
public:
  TAbstractNetlistTemplateParser(std::string text, bool silent, TNetNameMapCallback callback, int32_t callbackData,
                                 TStringList* warnings, TStringList* errors);
  virtual ~TAbstractNetlistTemplateParser();

  void Parse();
  // Expands every token into lines; with Parameters the values come only from it.
  void Evaluate(TStringList& lines, const TParameterDataList* parameters);

  void AddError(const std::string& message);
  void AddWarning(const std::string& message);
  std::string FindParameterValue(const std::string& name, const TParameterDataList& parameters);
  void SetModelUsed();
  std::string MapNetName(const std::string& netName, int pinKind) const;
  virtual bool NetNamesAvailable() { return true; }

  int Count() const { return int(tokens_.size()); }
  const TAbstractNetlistTemplateToken& Token(int index) const { return *tokens_.at(size_t(index)); }
  const std::string& TemplateText() const { return text_; }
  TAbstractNetlistTemplateParser* Parent() const { return parent_; }
  bool ModelUsed() const { return modelUsed_; }
  bool Silent() const { return silent_; }
  int GroupNumber() const { return groupNumber_; }
  // The pin ids of this parser's own "%" tokens, sorted, without duplicates.
  const TStringList& Pins() const { return pins_; }
  TStringList* Errors() const { return errors_; }
  TStringList* Warnings() const { return warnings_; }

protected:
  virtual std::unique_ptr<TAbstractNetlistTemplateParser> CreateSubParser(const std::string& text) = 0;
  virtual std::string ResolveNetName(const std::string& pinId, const TParameterDataList* parameters) = 0;
  virtual std::string ResolveParameter(const std::string& name) = 0;

  TNetNameMapCallback callback_;
  int32_t callbackData_ = 0;
  TStringList *warnings_ = nullptr, *errors_ = nullptr;
  bool silent_ = false;

private:
  std::unique_ptr<TAbstractNetlistTemplateToken> NextToken(size_t& position);
  std::unique_ptr<TAbstractNetlistTemplateToken> NewToken(TNetlistTemplateTokenKind kind, std::string text = {});
  std::unique_ptr<TAbstractNetlistTemplateParser> SubParser(const std::string& text, int group = 0);
  std::string ReadName(size_t& position);
  std::string ReadSeparatedText(size_t& position, bool required, bool& found);
  void Report(const std::string& message) {
    if (!silent_) AddError(message);
  }

  void EvaluateToken(const TAbstractNetlistTemplateToken& token, TStringList& lines,
                     const TParameterDataList* parameters);
  std::string GetValue(const std::string& name, const TParameterDataList* parameters, bool& hadPin);
  std::string ResolvePinNet(const std::string& pinId, const TParameterDataList* parameters);

  std::string text_;
  TAbstractNetlistTemplateParser* parent_ = nullptr;
  bool modelUsed_ = false;
  int groupNumber_ = 0;
  bool firstGroupSeen_ = false, secondGroupSeen_ = false;
  TStringList pins_;
  std::vector<std::unique_ptr<TAbstractNetlistTemplateToken>> tokens_;
};

// A value without brackets whose one "," stands between digits gets ".".
std::string FixDecimalSeparator(const std::string& value);
