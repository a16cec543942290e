/*
 * Raises an error outcome as an exception and turns whatever exception is in flight back into its
 * text.
 */
#include "form/handler_guard.h"

namespace roots::form {

void RaiseIfError(const Outcome& outcome) {
    if (outcome.status == Outcome::Status::Error) throw HandlerError(outcome.text);
}

std::string CurrentErrorMessage() {
    try {
        // With no exception in flight, this rethrow calls std::terminate.
        throw;
    } catch (const HandlerError& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace roots::form
