import { invoke } from "./invoke";

/** The loopback media server's port, fixed for the life of the process. */
export function getMediaServerPort(): Promise<number> {
  return invoke<number>("get_media_server_port");
}
