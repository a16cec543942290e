"""Headless chromium, driven by chromedriver, for the web edition's tests and
benchmarks."""

import os
import pathlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = os.environ.get("ROOTS_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("ROOTS_CHROMEDRIVER", "/usr/bin/chromedriver")


def start_browser(language="en-US", width=800, height=600, headless=True, arguments=()):
    """A fresh chromium, headless unless asked otherwise, whose
    navigator.language is language; the browser takes it from --accept-lang
    (--lang does not set it). arguments: more command-line switches."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in (
        *(["--headless=new"] if headless else []),
        *arguments,
        "--no-sandbox",
        "--disable-gpu",
        "--disable-dev-shm-usage",
        "--no-first-run",
        "--allow-file-access-from-files",
        f"--accept-lang={language}",
        f"--window-size={width},{height}",
        "--force-device-scale-factor=1",
        "--hide-scrollbars",
    ):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_script_timeout(120)
    return driver


def page_url(folder):
    return pathlib.Path(folder, "index.html").resolve().as_uri()


def wait_ready(driver, timeout=30):
    """Until the page's module is ready to calculate."""
    from selenium.webdriver.support.ui import WebDriverWait

    WebDriverWait(driver, timeout).until(
        lambda d: d.execute_script("return document.documentElement.dataset.ready === 'true'")
    )
