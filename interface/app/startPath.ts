/** Where the shell opens the window: the embedded start page. */
export const START_PAGE_PATH = "/index.html";

/**
 * Takes the start page's path for the home route's, "/", before the router
 * first reads the location (this module is the start-up script's first
 * import). Left to the router, the path matched no route and its redirect
 * to "/" cost the first render: the home page came in a second render after
 * a second resolution of the route, some 50 ms later.
 */
export function takeStartPageForHome(location: Location, history: History): void {
  if (location.pathname !== START_PAGE_PATH) return;
  history.replaceState(history.state, "", `/${location.search}${location.hash}`);
}

takeStartPageForHome(window.location, window.history);
