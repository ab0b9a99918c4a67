/*
 * Drives expat over a package part chunk by chunk, sending element and text events to a
 * TXmlHandler through a TParseContext. Each callback catches every exception and stops the parser.
 * After each XML_ParseBuffer the check lambda first rethrows a stored handler exception, then
 * fails on a refused doctype or entity declaration, then on malformed XML. TXmlPartEnough,
 * rethrown like any handler exception, ends the parse quietly.
 */
#include "input/xlsx/XmlPart.h"

#include <expat.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>

#include "input/xlsx/PackageArchive.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

// Lets unique_ptr free the parser on every exit, including exceptions.
struct TParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The state that expat's callbacks see. A handler's exception is kept and raised again once
// expat has returned, so no exception crosses expat's frames.
struct TParseContext {
    XML_Parser Parser = nullptr;
    TXmlHandler* Handler = nullptr;
    std::exception_ptr Failure;
    // Points to a static message; set when a declaration is refused.
    const char* Refusal = nullptr;

    // Only the first failure or refusal is kept; later calls just stop the parser again, not
    // resumably.
    void Stop(std::exception_ptr failure) {
        if (!Failure && Refusal == nullptr) {
            Failure = std::move(failure);
        }
        XML_StopParser(Parser, XML_FALSE);
    }
    void Refuse(const char* why) {
        if (!Failure && Refusal == nullptr) {
            Refusal = why;
        }
        XML_StopParser(Parser, XML_FALSE);
    }
};

// Element names lose their prefix here; attributes pass unchanged.
void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<TParseContext*>(data);
    try {
        context->Handler->StartElement(LocalName(name), attributes);
    } catch (...) {
        context->Stop(std::current_exception());
    }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* context = static_cast<TParseContext*>(data);
    try {
        context->Handler->EndElement(LocalName(name));
    } catch (...) {
        context->Stop(std::current_exception());
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* context = static_cast<TParseContext*>(data);
    try {
        context->Handler->Text(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        context->Stop(std::current_exception());
    }
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TParseContext*>(data)->Refuse(
        "the part declares a document type, which workbook packages never do");
}

void XMLCALL OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                      const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<TParseContext*>(data)->Refuse(
        "the part declares an entity, which workbook packages never do");
}

}  // namespace

// The first match wins; local names are compared, so both "r:id" and "id" match "id".
const char* FindAttribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (LocalName(a[0]) == name) {
            return a[1];
        }
    }
    return nullptr;
}

void ParseXmlPart(const TPackageArchive& archive, std::string_view partName, TXmlHandler& handler) {
    std::unique_ptr<XML_ParserStruct, TParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        archive.Fail(partName, "not enough memory for an XML parser");
    }
    TParseContext context;
    context.Parser = parser.get();
    context.Handler = &handler;
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    XML_SetEntityDeclHandler(parser.get(), OnEntity);

    auto check = [&](XML_Status status) {
        if (context.Failure) {
            std::rethrow_exception(context.Failure);
        }
        if (context.Refusal != nullptr) {
            archive.Fail(partName, context.Refusal);
        }
        if (status != XML_STATUS_OK) {
            // expat counts columns from 0, hence the +1.
            archive.Fail(
                partName,
                Format("the XML is malformed at line %lu, column %lu (%s)",
                       static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())),
                       static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser.get()) + 1),
                       XML_ErrorString(XML_GetErrorCode(parser.get()))));
        }
    };
    const std::atomic<bool>* cancelled = archive.Limits().Cancelled;
    try {
        archive.StreamPartInto(
            partName,
            [&](std::size_t capacity) {
                // Polled each time a buffer is requested, so a cancel takes effect between chunks.
                if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
                    archive.Fail(partName, "the reading was cancelled");
                }
                // The archive writes straight into expat's own buffer, so the bytes are not copied
                // again.
                void* room = XML_GetBuffer(parser.get(), static_cast<int>(capacity));
                if (room == nullptr) {
                    archive.Fail(partName, "not enough memory to parse the part");
                }
                return static_cast<char*>(room);
            },
            [&](std::size_t count) {
                check(XML_ParseBuffer(parser.get(), static_cast<int>(count), XML_FALSE));
            });
        // The final empty call with XML_TRUE makes expat report a document left unclosed.
        check(XML_ParseBuffer(parser.get(), 0, XML_TRUE));
    } catch (const TXmlPartEnough&) {
        // The handler has what it needs.
    }
}

}  // namespace tavrio
