// The upgrade lists: one XML list of files per product edition, each edition a first-level subdirectory of
// the upgrade directory, looked up by edition key with fallbacks to the test variant and the default edition.
//
// Keys are subdirectory names in lower case.  "__default" names the default edition; a key followed by
// "__t" names that key's test variant.  Directories are Windows paths (see win/path.h).
//
// A list has no blanks or line breaks: the edition's directory is <Path><Name>ZylQorWORKPATH</Name>...</Path>,
// a nested directory <Path><Name>X</Name>...</Path> (nothing when it holds nothing), and a file
// <File><Name>N</Name><LWTime>%Y-%m-%d %H:%M:%S UTC</LWTime><Size>low 32 bits, signed</Size>, then when it
// has a version resource <Version>a.b.c.d</Version><ProdName>P</ProdName><UpgradeInfo>comments</UpgradeInfo>,
// then </File>.  Entries come in byte order of their names; every text is XML-escaped.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "keelbrin/ReaderWriter.h"

class CAutoUpgradeMgr {
 public:
  static constexpr const char* kWorkPathName = "ZylQorWORKPATH";

  CAutoUpgradeMgr() = default;
  CAutoUpgradeMgr(const CAutoUpgradeMgr&) = delete;
  CAutoUpgradeMgr& operator=(const CAutoUpgradeMgr&) = delete;
  virtual ~CAutoUpgradeMgr() = default;

  void SetAutoUpgradeDir(const char* directory);
  void SetCompressedDir(const char* directory);
  void SetSupportAutoUpgrade(int support) { m_bSupportAutoUpgrade = support; }
  int IsSupportAutoUpgrade() const { return m_bSupportAutoUpgrade; }
  int IsReaded() const { return m_bReaded; }

  // Builds the list of every edition; 1 when the upgrade directory could be listed, else 0.
  int ReadUpgradeList();

  // Lookups by edition: the first of keyB + "__t", keyB, keyA + "__t", keyA, "__default__t", "__default"
  // that is a key (the "__t" forms left out when exact is set, empty keys left out).  Keys are compared
  // exactly; callers pass them in lower case.
  std::string GetUpgradeListXML(const char* keyA, const char* keyB, int exact);  // empty when none
  std::string GetAutoUpgradeDir(const char* keyA, const char* keyB, int exact);  // "<upgrade dir>\<key>"
  std::string GetCompressedDir(const char* keyA, const char* keyB, int exact);   // "<compressed dir>\<key>"
  // "<upgrade dir>\upgradeinfo_<key>.xml" of the found key without "__default" ("upgradeinfo__t.xml" for the
  // default test variant), or "<upgrade dir>\upgradeinfo.xml" when that file does not exist.
  std::string GetUpgradeInfoPath(const char* keyA, const char* keyB, int exact);

 protected:
  // The list of the directory path, labelled name (kWorkPathName when null); empty when it holds nothing or
  // cannot be listed.
  std::string ReadUpgradeListImpl(const char* name, const char* path);
  // The product version ("%d.%d.%d.%d"), product name and comments of a file with a version resource (texts
  // as the resource holds them, not escaped); 0 and the outputs unchanged for any other file.
  int GetVersionInfo(const char* file, std::string& version, std::string& productName, std::string& comments);

 private:
  // The caller holds m_lock.
  std::string FindKey(const char* keyA, const char* keyB, int exact) const;
  std::string FileElement(const std::string& name, const std::string& path);

  std::string m_sAutoUpgradeDir;
  std::string m_sCompressedDir;
  CReaderWriter m_lock;  // guards the lists and the upgrade directory
  int m_bReaded = 0;
  int m_bSupportAutoUpgrade = 1;
  std::unordered_map<std::string, std::string> m_lists;  // by key
};
