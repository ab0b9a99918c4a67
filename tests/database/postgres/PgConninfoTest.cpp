#include <gtest/gtest.h>

#include <string>

#include "database/postgres/PgConninfo.h"
#include "database/postgres/PgCopyText.h"

namespace tavrio {
namespace {

TEST(PgConninfoTest, TellsServerNamesFromFileNames) {
    struct TCase {
        const char* Text;
        bool Server;
    } const cases[] = {
        {"postgresql://u@127.0.0.1:5432/sales", true},
        {"postgres://db1/sales", true},
        {"postgresql://", true},
        {"  postgresql://db1/sales  ", true},
        {"host=db1 dbname=sales", true},
        {"dbname=sales", true},
        {"host = db1  port= 5433 user='a b' password='it''s'", false},  // '' is not libpq quoting
        {"host=db1 password='it\\'s' sslmode=require", true},
        {"host=/var/run/postgresql dbname=x connect_timeout=5", true},
        {"host=db1 colour=blue", false},  // not a libpq keyword
        {"host=db1 dbname", false},
        {"host='db1", false},
        {"", false},
        {"sales.accdb", false},
        {"/home/me/data/orders.mdb", false},
        {"/home/me/host=a.db", false},
        {"C:\\data\\dbname=x.mdb", false},
        {"POSTGRESQL://db1/sales", false},  // libpq's prefixes are lower case
        {"mysql://db1/sales", false},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsServerDatabase(c.Text), c.Server) << c.Text;
    }
}

TEST(PgConninfoTest, RedactsEveryPassword) {
    struct TCase {
        const char* Text;
        const char* Shown;
    } const cases[] = {
        {"postgresql://u:s3cret@db1:5432/sales", "postgresql://u@db1:5432/sales"},
        {"postgres://u:p@ss@w0rd@db1/sales", "postgres://u@db1/sales"},
        {"postgresql://u@db1/sales", "postgresql://u@db1/sales"},
        {"postgresql://db1/sales", "postgresql://db1/sales"},
        {"postgresql://:s3cret@db1/sales", "postgresql://@db1/sales"},
        {"postgresql://db1/sales?password=s3cret", "postgresql://db1/sales"},
        {"postgresql://db1/sales?sslmode=require&password=s3cret&connect_timeout=5",
         "postgresql://db1/sales?sslmode=require&connect_timeout=5"},
        {"postgresql://db1/sales?pass%77ord=s3cret&sslpassword=k3y", "postgresql://db1/sales"},
        {"host=db1 password=s3cret dbname=sales", "host=db1 dbname=sales"},
        {"host=db1 password = 's3 cret' dbname=sales", "host=db1 dbname=sales"},
        {"password='it\\'s' host=db1", "host=db1"},
        {"sslpassword=k3y host=db1", "host=db1"},
        {"host=db1 dbname='my sales'", "host=db1 dbname='my sales'"},
        {"/home/me/password=x.db", "/home/me/password=x.db"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(RedactedConninfo(c.Text), c.Shown) << c.Text;
    }
}

TEST(PgCopyTextTest, EscapesWhatTheTextFormatReserves) {
    struct TCase {
        std::string Field;
        std::string Written;
    } const cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a\tb", "a\\tb"},
        {"line1\nline2\r\n", "line1\\nline2\\r\\n"},
        {"C:\\dir\\N", "C:\\\\dir\\\\N"},
        {"\\.", "\\\\."},
        {"Zoë \xE2\x82\xAC 日本", "Zoë \xE2\x82\xAC 日本"},
        {"quote \" and ' and ,", "quote \" and ' and ,"},
    };
    for (const TCase& c : cases) {
        std::string out;
        AppendCopyField(out, c.Field);
        EXPECT_EQ(out, c.Written) << c.Field;
    }
    std::string null;
    AppendCopyNull(null);
    EXPECT_EQ(null, "\\N");
}

}  // namespace
}  // namespace tavrio
