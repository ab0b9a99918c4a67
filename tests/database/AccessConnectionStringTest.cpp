#include "database/AccessConnectionString.h"
#include "database/provider/ConnectionString.h"

#include <gtest/gtest.h>

namespace tavrio {
namespace {

struct TOpenCase {
    const char* File;
    const char* User;
    const char* Password;
    const char* Expected;
};

TEST(ConnectionStringTest, OpenStringsAreByteExact) {
    const TOpenCase cases[] = {
        {"C:\\db\\shop.mdb", "", "",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\db\\shop.mdb;User ID=;Jet "
         "OLEDB:Database Password=;Persist Security Info=False"},
        {"/data/shop.accdb", "admin", "s3cret",
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/data/shop.accdb;User ID=admin;Jet "
         "OLEDB:Database Password=s3cret;Persist Security Info=False"},
        // The extension test is case-sensitive: .ACCDB goes to Jet.
        {"/data/Data.ACCDB", "", "",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Data.ACCDB;User ID=;Jet "
         "OLEDB:Database Password=;Persist Security Info=False"},
        {"/data/noext", "u", "",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/noext;User ID=u;Jet "
         "OLEDB:Database Password=;Persist Security Info=False"},
        // A dot in a folder name is no extension.
        {"/data/x.accdb/file", "", "",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/x.accdb/file;User ID=;Jet "
         "OLEDB:Database Password=;Persist Security Info=False"},
        // Values that would be cut short or misread are quoted; the rest stay as they are.
        {"shop.db", " a b ", "p;w",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=shop.db;User ID=\" a b \";Jet "
         "OLEDB:Database Password=\"p;w\";Persist Security Info=False"},
        {"/d/a=b.mdb", "o'neil", "say \"hi\"",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/d/a=b.mdb\";User ID=\"o'neil\";Jet "
         "OLEDB:Database Password='say \"hi\"';Persist Security Info=False"},
    };
    for (const TOpenCase& c : cases) {
        EXPECT_EQ(OpenConnectionString(c.File, c.User, c.Password), c.Expected) << c.File;
    }
}

TEST(ConnectionStringTest, CreateStringsCarryCredentialsOnlyWithAUser) {
    EXPECT_EQ(CreateConnectionString(kJetProvider, "/d/new.mdb", "", ""),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/new.mdb");
    // A password without a user name is not passed.
    EXPECT_EQ(CreateConnectionString(kJetProvider, "/d/new.mdb", "", "pw"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/new.mdb");
    EXPECT_EQ(CreateConnectionString(kAceProvider, "/d/new.accdb", "bob", "pw"),
              "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/new.accdb;User ID=bob;Jet "
              "OLEDB:Database Password=pw");
    EXPECT_EQ(CreateConnectionString(kAceProvider, "/d/new.accdb", "bob", ""),
              "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/new.accdb;User ID=bob;Jet "
              "OLEDB:Database Password=");
}

// Whatever a file name, user name or password holds, the engine reads back exactly that value.
TEST(ConnectionStringTest, EveryValueReadsBackExactly) {
    const std::string values[] = {"plain",      "p;w",         ";",          "a=b",
                                  "==",         "say \"hi\"",  "it's",       "both ' and \"",
                                  "'quoted'",   "\"dq\"",      " lead",      "trail\t",
                                  "x;y=z'\"w",  "Jet OLEDB:Database Password=x;Provider=y"};
    for (const std::string& value : values) {
        const TConnectionSettings open =
            ParseConnectionString(OpenConnectionString("/d/" + value + ".mdb", value, value));
        EXPECT_EQ(open.DataSource, "/d/" + value + ".mdb");
        EXPECT_EQ(open.UserId, value);
        EXPECT_EQ(open.Password, value);
        const TConnectionSettings created =
            ParseConnectionString(CreateConnectionString(kAceProvider, "/d/x.accdb", value, value));
        EXPECT_EQ(created.Provider, kAceProvider) << value;
        EXPECT_EQ(created.UserId, value);
        EXPECT_EQ(created.Password, value);
    }
}

TEST(ConnectionStringTest, ProviderByExtension) {
    EXPECT_STREQ(ProviderForFile("a.accdb"), kAceProvider);
    EXPECT_STREQ(ProviderForFile("a.ACCDB"), kJetProvider);
    EXPECT_STREQ(ProviderForFile("a.Accdb"), kJetProvider);
    EXPECT_STREQ(ProviderForFile("a.mdb"), kJetProvider);
    EXPECT_STREQ(ProviderForFile("a.accdb.bak"), kJetProvider);
    EXPECT_EQ(FileExtension("/x/y.z/w"), "");
    EXPECT_EQ(FileExtension("/x/y.tar.gz"), ".gz");
}

}  // namespace
}  // namespace tavrio
