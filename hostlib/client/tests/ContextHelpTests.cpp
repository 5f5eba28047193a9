// Topic maps and the lookup of a topic's context, references into other help
// files included; the path a document view is found again by.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include "ClientHolder.h"
#include "ContextHelp.h"
#include "FakeHost.h"
#include "HelpNavigation.h"
#include "HostNavigation.h"
#include "ServerModule.h"
#include "SysUtils.h"
#include "WinHelp.h"

namespace fs = std::filesystem;

namespace {
// The host names the help file of a referenced topic by the part before ":".
class THelpTopicsClient : public FakeClient {
public:
  std::map<std::u16string, std::u16string> files;
  HRESULT GetHelpFileOfTopic(const WideString& topic, WideString& f) override {
    auto it = files.find(topic.substr(0, topic.find(u':')));
    f = it == files.end() ? u"" : it->second;
    return S_OK;
  }
};

struct THelpFolder {
  fs::path dir = fs::temp_directory_path() / ("contexthelp_" + std::to_string(getpid()));
  THelpFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~THelpFolder() { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};
}  // namespace

TEST(ContextHelp, FindHelpContextReadsTheMapAndFollowsReferences) {
  THelpFolder folder;
  THelpTopicsClient client;
  SetClient(&client);
  const std::string own = folder.Write("Own.chm", "");
  folder.Write("Own.id",
               "Dlg_ProbeDialog=120\n"
               "dlg_probedialog_edit1=140\n"
               "Dlg_Words=twelve\n"
               "no equals sign here\n"
               "Dlg_Elsewhere=0,Other:Topic:Part\n"
               "Dlg_Gone=0,Missing:Topic\n"
               "Dlg_Loop=0,Own:Loop\n"
               "Own_Loop=0,Own:Loop\n");
  folder.Write("Other.chm", "");
  folder.Write("Other.id", "Other_Topic_Part=77\n");
  client.files[u"Other"] = Utf8ToWide((folder.dir / "Other").string());
  client.files[u"Missing"] = Utf8ToWide((folder.dir / "Missing").string());
  client.files[u"Own"] = Utf8ToWide((folder.dir / "Own").string());
  struct TCase {
    const char *topic, *prefix;
    int context;
    const char *topicName, *helpFile;
  } cases[] = {
      {"Dlg_ProbeDialog", "", 120, "Dlg_ProbeDialog", "Own.chm"},
      {"Edit1", "ProbeDialog", 140, "Dlg_ProbeDialog_Edit1", "Own.chm"},  // a prefix, and case ignored
      {"Dlg_Words", "", 0, "Dlg_Words", "Own.chm"},                       // no number
      {"Dlg_Nowhere", "", 0, "Dlg_Nowhere", "Own.chm"},
      {"Dlg_Elsewhere", "", 77, "Other_Topic_Part", "Other.chm"},  // ":" becomes "_" there
      {"Dlg_Gone", "", 0, "Dlg_Gone", "Own.chm"},                  // the referenced file is not there
      {"Dlg_Loop", "", 0, "Own_Loop", "Own.chm"},                  // refers to itself: ends
  };
  THelpTopicMap map;
  for (const TCase& c : cases) {
    std::string topicName, helpFile = own;
    EXPECT_EQ(FindHelpContext(c.topic, c.prefix, topicName, map, helpFile), c.context) << c.topic;
    EXPECT_EQ(topicName, c.topicName) << c.topic;
    EXPECT_EQ(ExtractFileName(helpFile), c.helpFile) << c.topic;
  }
  // A map without its file stays empty and gives no context.
  THelpTopicMap none;
  std::string topicName, helpFile = (folder.dir / "None.chm").string();
  EXPECT_EQ(FindHelpContext("Dlg_ProbeDialog", "", topicName, none, helpFile), 0);
  EXPECT_TRUE(none.Empty());
  SetClient(nullptr);
}

TEST(ContextHelp, LibraryHelpFilesAreNamedAfterTheLibrary) {
  EXPECT_EQ(ExtractFileExt(LibraryHelpFile()), ".chm");
  EXPECT_EQ(ControlHelpFile("/p/Help/FormProbe.chm"), "/p/Help/FormProbewth.hlp");
  EXPECT_EQ(HelpTopicMapFile("/p/Help/FormProbewth.hlp"), "/p/Help/FormProbewth.id");
}

TEST(ContextHelp, ADocumentViewsPathNamesTheViewOnlyWhenTheDocumentHasSeveral) {
  struct TCase {
    TDocumentViewPathParts parts;
    const char* path;
  } cases[] = {
      {{false, true, "", "/d/a.SchDoc", 1, "Sheet", ""}, ""},
      {{true, false, "", "", 1, "", ""}, ""},
      {{true, true, "tasks://PickATask", "/d/a.SchDoc", 1, "Sheet", "X=1"}, "tasks://PickATask"},
      {{true, true, "", "/d/a.SchDoc", 1, "Sheet", ""}, "/d/a.SchDoc"},
      {{true, true, "", "/d/a.SchDoc", 1, "Sheet", "X=1|Y=2"}, "/d/a.SchDoc?X=1;Y=2"},
      {{true, true, "", "/d/a.SchDoc", 2, "Sheet", ""}, "/d/a.SchDoc?ViewName=Sheet"},
      {{true, true, "", "/d/a.SchDoc", 2, "Sheet", "X=1|Y=2"}, "/d/a.SchDoc?ViewName=Sheet;X=1;Y=2"},
  };
  for (const TCase& c : cases) EXPECT_EQ(BuildDocumentViewPath(c.parts), c.path) << c.path;
}

// Without the HTML help library every command but the topic display fails,
// and the host hears of each call.
TEST(ContextHelp, HtmlHelpCommandsOtherThanTheTopicFailWithoutTheLibrary) {
  std::vector<THelpRequest> seen;
  SetHelpProvider([&](const THelpRequest& r) {
    seen.push_back(r);
    return true;
  });
  EXPECT_EQ(HtmlHelpCall(0, "/p/Help/FormProbe.chm", 15, "/Dlg_ProbeDialog.htm"), -1);
  EXPECT_EQ(HtmlHelpCall(0, "/p/Help/FormProbe.chm", -1, ""), -1);
  SetHelpProvider(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].html);
  EXPECT_EQ(seen[0].command, 15u);
  EXPECT_EQ(seen[0].file, "/p/Help/FormProbe.chm::/Dlg_ProbeDialog.htm");
  EXPECT_EQ(seen[1].command, 0u) << "-1 is passed as 0";
  // Command 0 needs no library: without a client it shows nothing and answers 0.
  EXPECT_EQ(HtmlHelpCall(0, "/p/Help/FormProbe.chm", 0, "/Dlg_ProbeDialog.htm"), 0);
  ResetContextHelpState();
}

namespace {
// A view of a sheet, found again by its own path; it counts the times it is focused.
class TFocusCountingView : public TInterfacedObject<IServerView, INamedView, IFocusableView> {
public:
  explicit TFocusCountingView(IServerDocument* document) : document_(document) {}
  int focused = 0;
  HRESULT GetOwnerDocument(IServerDocument** out) override { return ReturnIntf(document_, out); }
  HRESULT GetViewName(WideString& name) override {
    name = u"Sheet";
    return S_OK;
  }
  HRESULT Refresh() override { return S_OK; }
  HRESULT GetViewPath(WideString& path) override {
    path = u"/d/a.SchDoc";
    return S_OK;
  }
  HRESULT FocusView() override {
    ++focused;
    return S_OK;
  }

private:
  IServerDocument* document_;
};

class TViewsModule : public TServerModule {
public:
  explicit TViewsModule(IClient* client) : TServerModule(client, "Views") {}

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
};

// The host's one module, and the documents it is asked to show.
class TViewsClient : public FakeClient {
public:
  IServerModule* module = nullptr;
  std::vector<IServerDocument*> shown;
  HRESULT GetServerModuleCount(int32_t& c) override {
    c = module ? 1 : 0;
    return S_OK;
  }
  HRESULT GetServerModuleByIndex(int32_t, IServerModule** out) override { return ReturnIntf(module, out); }
  HRESULT ShowDocument(IServerDocument* document) override {
    shown.push_back(document);
    return S_OK;
  }
};
}  // namespace

// A document view found by its path: its document is shown and the view
// takes the focus; another path finds nothing.
TEST(ContextHelp, AViewFoundByItsPathShowsItsDocumentAndTakesTheFocus) {
  TViewsClient client;
  FakeServerDocument<TInterfacedObjectNoRef<IServerDocument>> document(u"/d/a.SchDoc");
  {
    auto module = NewServerModule<TViewsModule>(&client);
    client.module = module.Get();
    TIntf<TFocusCountingView> view(new TFocusCountingView(&document));
    module->AddView(view.Get());
    EXPECT_FALSE(ShowDocumentViewOf("/d/b.SchDoc"));
    EXPECT_EQ(view->focused, 0);
    EXPECT_TRUE(ShowDocumentViewOf("/D/A.SCHDOC"));
    EXPECT_EQ(view->focused, 1);
    ASSERT_EQ(client.shown.size(), 1u);
    EXPECT_EQ(client.shown[0], &document);
    module->RemoveView(view.Get());
    client.module = nullptr;
  }
  SetClient(nullptr);
}
