// The library server's managers: model types, an integrated library's
// components and the model files found beside it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "RavelinLibraries.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

TEST(RavelinModelTypes, SimIsSimulation) {
  TModelTypeManager manager;
  TIntf<IModelType> type;
  ASSERT_EQ(manager.FindModelType(u"sim", type.Put()), S_OK);
  ASSERT_TRUE(type);
  WideString description;
  type->GetDescription(description);
  EXPECT_EQ(WideToUtf8(description), "Simulation");
  // type still holds the object from the first search, so the check below shows that a miss does
  // not leave it in place.
  manager.FindModelType(u"NOSUCH", type.Put());
  EXPECT_FALSE(type);
}

TEST(RavelinLibrary, ComponentsAndModelFilesBesideTheLibrary) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("ravelin_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The middle line must take no index, which makes RES component 1 and puts index 2 past the end.
  std::ofstream(dir / "lib.IntLib") << "Component=parts.SchLib|D1N4148\nnot a component\nComponent=sub\\x.SchLib|RES\n";
  std::ofstream(dir / "q1.mdl") << ".model q1 NPN\n";
  // Without a client no component has models, so the searches below can succeed only through a
  // file beside the library.
  TIntf<TLibraryManager> manager(new TLibraryManager(nullptr));
  const WideString lib = Utf8ToWide((dir / "lib.IntLib").string());
  int32_t count = 0;
  manager->GetComponentCount(lib, count);
  EXPECT_EQ(count, 2);
  WideString name, schLib, libRef;
  EXPECT_EQ(manager->GetComponentName(lib, 1, name), S_OK);
  EXPECT_EQ(WideToUtf8(name), "RES");
  manager->GetComponentSource(lib, 1, schLib, libRef);
  EXPECT_EQ(WideToUtf8(schLib), (dir / "sub" / "x.SchLib").string());
  EXPECT_EQ(manager->GetComponentName(lib, 2, name), E_FAIL);
  WideString location;
  EXPECT_EQ(manager->LocateModelFile(lib, u"q1", u"MDL", location), S_OK);
  EXPECT_EQ(WideToUtf8(location), (dir / "q1.mdl").string());
  // Missing, or a name that would lead out of the library's folder: nothing found.
  fs::create_directories(dir / "in");
  // This library sits one folder below q1.mdl, so "../q1" would reach a real file if the name were
  // simply joined to the folder.
  const WideString inner = Utf8ToWide((dir / "in" / "lib.IntLib").string());
  std::ofstream(dir / "in" / "lib.IntLib") << "";
  const struct {
    const WideString& library;
    const char16_t* model;
  } missing[] = {{lib, u"q2"}, {inner, u"../q1"}, {inner, u"..\\q1"}, {inner, u"sub/../../q1"}};
  for (const auto& m : missing) {
    SCOPED_TRACE(WideToUtf8(m.model));
    // A leftover value proves that a miss empties the output.
    location = u"stale";
    EXPECT_EQ(manager->LocateModelFile(m.library, m.model, u"MDL", location), S_FALSE);
    EXPECT_EQ(WideToUtf8(location), "");
  }
  fs::remove_all(dir);
}
