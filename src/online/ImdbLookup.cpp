/*
 * Searches IMDb for a title and, once a candidate is chosen, gathers the values and disc editions
 * for it. Both steps go through FetchPage, which keeps a page in its file in the program folder
 * and hands the decoded text to the parsers. The candidate's key links the steps:
 * LookupIMDbDetails takes the title number out of it and builds the later addresses from that.
 * Failures come back as a message in the outcome.
 */
#include "online/ImdbLookup.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "store/Common.h"

#include <QFile>

namespace online {

QString PageFileTitles() { return QStringLiteral("temptitles.dwl"); }
QString PageFileMainDetails() { return QStringLiteral("tempmaindetails.dwl"); }
QString PageFileCredits() { return QStringLiteral("tempcredits.dwl"); }
QString PageFileDiscs() { return QStringLiteral("tempdiscs.dwl"); }

void RemovePageFiles(const QString& appDir)
{
    for (const QString& f : {PageFileMainDetails(), PageFileCredits(), PageFileTitles(), PageFileDiscs()})
        if (QFile::exists(appDir + f))
            QFile::remove(appDir + f);
}

platform::Http::Result FetchPage(platform::Http& http, const QUrl& url, const QString& file, QString* text)
{
    // Deleting first means that a page from an earlier look-up is not mistaken for this one if the
    // write below does not succeed.
    if (QFile::exists(file))
        QFile::remove(file);
    platform::Http::Result r = http.fetchBytes(url);
    // A failed fetch leaves an empty page file, as a reader of the files expects.
    platform::writeFileAtomic(file, r.ok() ? r.body : QByteArray());
    if (text)
        *text = r.ok() ? platform::Http::decodePage(r.body, r.contentType) : QString();
    return r;
}

ImdbSearchOutcome SearchIMDb(platform::Http& http, const OnlineHosts& hosts, const QString& appDir,
                             const QString& title, const QString& year)
{
    ImdbSearchOutcome out;
    QString page;
    const auto r = FetchPage(http, ImdbSearchUrl(hosts, title, year), appDir + PageFileTitles(), &page);
    if (!r.ok()) {
        out.message = r.message;
        return out;
    }
    out.titles = ParseIMDbTitles(page);
    out.ok = true;
    // An empty result still counts as ok, because the page was read; the message only explains the
    // empty list. A refused search gets no message here, only the PermissionDenied flag.
    if (!out.titles.PermissionDenied && out.titles.Candidates.empty())
        out.message = QStringLiteral("No Titles match the entered query.");
    return out;
}

ImdbDetailsOutcome LookupIMDbDetails(platform::Http& http, const OnlineHosts& hosts, const QString& appDir,
                                     const QString& candidateKey, const QString& medium,
                                     const ImdbOptions& options, const std::function<void(int)>& progress)
{
    ImdbDetailsOutcome out;
    int bar = 1;
    auto step = [&](int n = 1) {
        // The bar starts at 1, the title page takes it to 3 and the credits to 5. The editions
        // branch would reach 7, with its two steps or with step(2), so the value is capped at 6.
        bar = qMin(6, bar + n);
        if (progress)
            progress(bar);
    };
    if (progress)
        progress(bar);
    // Whatever went wrong, the editor is offered all the values or none.
    auto failed = [&](const QString& message) {
        out = ImdbDetailsOutcome();
        out.message = message;
        return out;
    };

    const auto number = ImdbTitleNumber(candidateKey);
    if (!number)
        return failed(QStringLiteral("The chosen title carries no title number to look up."));

    QString page;
    auto r = FetchPage(http, ImdbTitleUrl(hosts, *number), appDir + PageFileMainDetails(), &page);
    step();
    if (!r.ok())
        return failed(r.message);
    ParseIMDbMain(page, options, out.properties);
    step();

    r = FetchPage(http, ImdbCreditsUrl(hosts, *number), appDir + PageFileCredits(), &page);
    step();
    if (!r.ok())
        return failed(r.message);
    ParseIMDbCredits(page, options, out.properties);
    step();

    // Removed for every medium, since one without editions fetches nothing below and would keep
    // the previous title's page.
    const QString discs = appDir + PageFileDiscs();
    if (QFile::exists(discs))
        QFile::remove(discs);
    if (medium == QLatin1String("D") || medium == QLatin1String("L")) {
        const bool ld = medium == QLatin1String("L");
        r = FetchPage(http, ImdbDiscsUrl(hosts, *number, ld), discs, &page);
        step();
        // A title with no editions page simply has no editions to pick.
        if (!r.ok() && !(r.error == platform::Http::Error::HttpStatus && r.status == 404))
            return failed(r.message);
        // After a 404 the editions stay empty and the outcome is still ok.
        if (r.ok()) {
            out.editions = ld ? ParseIMDbDiscsLD(page) : ParseIMDbDiscsDVD(page);
            // Kept as fetched, before KillHTMLChars. The edition keys count positions in the
            // converted text, and the details parsers do that conversion themselves.
            out.editionsPage = page;
        }
        step();
    } else {
        step(2);
    }
    out.ok = true;
    return out;
}

bool OfferImdbRegistration(QWidget* owner, const OnlineHosts& hosts)
{
    using platform::Dialogs;
    const auto answer = Dialogs::message(owner, ImdbPermissionText(), Dialogs::Icon::Information,
                                         Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Answer::Yes)
        return false;
    sc::RunBrowser(ImdbRegisterUrl(hosts).toString(), 1, owner);
    return true;
}

} // namespace online
