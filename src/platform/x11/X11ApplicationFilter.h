#pragma once

#include <QCoreApplication>
#include <QObject>

#include <utility>

namespace x11 {

// Native event filters that serve the whole application, one of each kind per application:
// each is the application's child, found by its kind's name, so it goes with the
// application and a later application gets its own. A filter type names itself
// (`static constexpr const char* name`) and takes the application first. Main thread only.

// The application's filter of that kind; none while it has none.
template <class Filter>
Filter* applicationFilter()
{
    auto* application = QCoreApplication::instance();
    return application ? dynamic_cast<Filter*>(application->findChild<QObject*>(Filter::name, Qt::FindDirectChildrenOnly))
                       : nullptr;
}

// Makes the filter and installs it, unless the application has one of that kind already or
// none runs.
template <class Filter, class... Arguments>
void installApplicationFilter(Arguments&&... arguments)
{
    auto* application = QCoreApplication::instance();
    if (!application || applicationFilter<Filter>()) return;
    auto* filter = new Filter(application, std::forward<Arguments>(arguments)...);
    filter->setObjectName(Filter::name);
    application->installNativeEventFilter(filter);
}

}  // namespace x11
